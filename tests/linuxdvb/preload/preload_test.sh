#!/usr/bin/env bash
# Clients over real system calls on the fake DVB kernel (libFakeDvb.so, LD_PRELOAD), on the real
# clock, with the program directory's Sky.ini:
#   preload_test.sh zap PROGRAM_DIR       dvbv5-zap (a client written by others) tunes a DVB-S2 and
#                                         a DVB-S transponder on every driver profile and records
#                                         TS; ffprobe finds the scenario's services in it.
#   preload_test.sh program PROGRAM_DIR   the program (--tuner linuxdvb) tunes the same
#                                         transponders, reads the meters (as the simulator does, to
#                                         1 dB) and records TS.ts with the same services as
#                                         dvbv5-zap's recording.
set -euo pipefail
mode=$1
program_dir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
sky=$program_dir/Sky.ini
work=$(mktemp -d "${TMPDIR:-/tmp}/linuxdvb_preload_${mode}_XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A sanitizer build's library needs the sanitizer's runtime loaded before it; the leaks of a
# client that is not ours (dvbv5-zap) are its own business.
preload=$program_dir/libFakeDvb.so
asan=$(ldd "$preload" | grep -o '/[^ ]*libasan\.so[^ ]*' || true)
[ -n "$asan" ] && preload="$asan $preload"
zap_asan_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

for tool in dvbv5-zap ffprobe; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (deps.sh installs it)"; exit 1; }
done

# Transponders of the first satellite (4.9 E, where the scenario points the dish): name in
# channels.conf, RF kHz, row of the program's transponder list.
transponders=("Sport Arena|10834000|7" "News 24|10971000|11")

# The scenario's service names of a transponder, one a line (its Services= field).
scenario_services() {
  grep -m1 -E "^T[0-9]+=$1," "$sky" | tr -d '\r' | sed -n 's/.*Services=\([^,]*\).*/\1/p' | tr ';' '\n' | sort
}

# The service names in a recording, one a line.
recorded_services() {
  ffprobe -v error -show_entries program_tags=service_name -of csv=p=0 "$1" | sed '/^$/d; s/,$//' | sort
}

recorded_seconds() {
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"
}

# dvbv5-zap on a profile: records about 2 s once locked (alarm at 3 s after tuning).
zap() {
  local profile=$1 name=$2 out=$3
  (cd "$work" && SKALVION_SKY=$sky SKALVION_DVB_PROFILE=$profile LD_PRELOAD=$preload ASAN_OPTIONS=$zap_asan_options \
    timeout 60 dvbv5-zap -l UNIVERSAL -c "$here/channels.conf" -P -r -o "$out" -t 3 "$name" \
    >"$out.stdout" 2>"$out.stderr") || { cat "$out.stderr"; return 1; }
}

check_recording() {
  local what=$1 file=$2 freq=$3
  [ -s "$file" ] || { fail "$what: no recording"; return; }
  local expected got seconds
  expected=$(scenario_services "$freq")
  got=$(recorded_services "$file")
  [ -n "$expected" ] || fail "$what: the scenario names no services at $freq kHz"
  [ "$got" = "$expected" ] || fail "$what: services [$(echo $got)], the scenario's [$(echo $expected)]"
  seconds=$(recorded_seconds "$file")
  awk -v s="$seconds" 'BEGIN { exit !(s >= 1.5) }' || fail "$what: only $seconds s of TS"
  echo "$what: $(echo $got | tr '\n' ' ')($seconds s)"
}

if [ "$mode" = zap ]; then
  for profile in generous m88ds3103 stv090x v3only; do
    for t in "${transponders[@]}"; do
      IFS='|' read -r name freq row <<<"$t"
      out="$work/$profile-$freq.ts"
      if zap "$profile" "$name" "$out"; then
        check_recording "dvbv5-zap $profile $name" "$out" "$freq"
      else
        fail "dvbv5-zap $profile $name did not record"
      fi
    done
  done
elif [ "$mode" = program ]; then
  # A program directory of its own: TS.ts and the settings land there.
  dir=$work/program
  mkdir -p "$dir"
  cp "$program_dir/Skalvion_2" "$dir/"
  for f in libStreamReader.so libStreamReader-linuxdvb.so libFakeDvb.so Positions Sky.ini TestCard; do
    [ -e "$program_dir/$f" ] && ln -s "$program_dir/$f" "$dir/$f"
  done
  profile=m88ds3103
  for t in "${transponders[@]}"; do
    IFS='|' read -r name freq row <<<"$t"
    # Pick the row, Set Channel (status line: RF and SNR), Get Lock, record about 2.5 s.
    cat >"$dir/a.script" <<EOF
set TForm1.Edit1 0049
choose TForm1.ComboBox4 $row
click TForm1.Button13
print TForm1.Edit17
click TForm1.Button62
print STATE.LockText
click TForm1.Button55
wait 2500
click TForm1.Button12
dump stream
EOF
    for tuner in linuxdvb sim; do
      rm -f "$dir/TS.ts"
      (cd "$dir" && SKALVION_SKY=$sky SKALVION_DVB_PROFILE=$profile QT_QPA_PLATFORM=offscreen \
        LD_PRELOAD=$([ $tuner = linuxdvb ] && echo "$preload") \
        timeout 120 ./Skalvion_2 --tuner $tuner --script a.script >"$work/$tuner.out" 2>"$work/$tuner.err") ||
        { cat "$work/$tuner.err"; fail "the program with --tuner $tuner at $name ended badly"; continue; }
      cat "$work/$tuner.out"
      [ "$tuner" = linuxdvb ] && cp "$dir/TS.ts" "$work/program-$freq.ts"
    done
    # The meters: RF and SNR of the Set Channel status line agree with the simulator's within 1 dB.
    meters() { grep -m1 '^TForm1.Edit17=' "$work/$1.out" | sed -n 's/.*RF=\(-\?[0-9.]*\) dBm  SNR=\(-\?[0-9.]*\)dB.*/\1 \2/p'; }
    read -r rf snr <<<"$(meters linuxdvb)"
    read -r simRf simSnr <<<"$(meters sim)"
    if [ -z "${rf:-}" ] || [ -z "${simRf:-}" ]; then
      fail "$name: no RF/SNR in the status line"
    else
      awk -v a="$rf" -v b="$simRf" -v c="$snr" -v d="$simSnr" \
        'BEGIN { exit !((a - b) ^ 2 <= 1 && (c - d) ^ 2 <= 1) }' ||
        fail "$name: RF $rf dBm SNR $snr dB through Linux DVB, the simulator's RF $simRf dBm SNR $simSnr dB"
    fi
    grep -q '^STATE.LockText=.\+' "$work/linuxdvb.out" || fail "$name: Get Lock did not lock"
    check_recording "program $profile $name" "$work/program-$freq.ts" "$freq"
    # dvbv5-zap's recording of the same transponder carries the same services.
    if zap generous "$name" "$work/zap-$freq.ts"; then
      [ "$(recorded_services "$work/zap-$freq.ts")" = "$(recorded_services "$work/program-$freq.ts")" ] ||
        fail "$name: dvbv5-zap and the program recorded different services"
    else
      fail "dvbv5-zap $name did not record"
    fi
  done
else
  echo "usage: $0 zap|program PROGRAM_DIR"
  exit 2
fi

[ "$failures" -eq 0 ]
