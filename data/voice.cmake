# Spoken numbers of the SNR board: ENG/ and RUS/ beside the executable, one WAV file per number the
# board says (units 0..9, tens 10..90, hundreds 100..900 of SNR x 10). Generated with espeak-ng; a
# machine without it still builds, the board is then silent.
find_program(ESPEAK_NG_EXECUTABLE espeak-ng)
if(NOT ESPEAK_NG_EXECUTABLE)
  message(STATUS "espeak-ng not found: the voice files ENG/ and RUS/ are not generated (the SNR board stays silent)")
  return()
endif()

set(VOICE_NUMBERS 0 1 2 3 4 5 6 7 8 9 10 20 30 40 50 60 70 80 90 100 200 300 400 500 600 700 800 900)
set(VOICE_OUTPUTS)
foreach(lang ENG RUS)
  if(lang STREQUAL "ENG")
    set(voice en)
  else()
    set(voice ru)
  endif()
  foreach(n ${VOICE_NUMBERS})
    set(out ${PROGRAM_DIR}/${lang}/${n}.wav)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROGRAM_DIR}/${lang}
      COMMAND ${ESPEAK_NG_EXECUTABLE} -v ${voice} -s 150 -w ${out} ${n}
      COMMENT "Voice ${lang}/${n}.wav"
      VERBATIM)
    list(APPEND VOICE_OUTPUTS ${out})
  endforeach()
endforeach()
add_custom_target(voice_files ALL DEPENDS ${VOICE_OUTPUTS})
add_dependencies(program_data voice_files)
