-- Plays one programme of a multi-programme transport stream in mpv: the first video and the first
-- audio track whose PID (mpv's "src-id" for a transport stream) is one of the script option
-- "skalvion-pids" ("257/258"). The tracks of a live stream appear as their tables arrive, so the
-- choice is made again whenever the track list changes.
local wanted = {}
for pid in string.gmatch(mp.get_opt("skalvion-pids") or "", "%d+") do
    wanted[tonumber(pid)] = true
end
if next(wanted) == nil then
    return
end

mp.observe_property("track-list", "native", function(_, tracks)
    for _, kind in ipairs({ "video", "audio" }) do
        local property = kind == "video" and "vid" or "aid"
        for _, track in ipairs(tracks or {}) do
            if track.type == kind and track["src-id"] and wanted[track["src-id"]] then
                if not track.selected then
                    mp.set_property_number(property, track.id)
                end
                break
            end
        end
    end
end)
