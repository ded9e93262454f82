# Test card clips of the simulated programmes: TestCard/ beside the executable, one MPEG-1 video
# clip (4 s of ffmpeg's moving test pattern with the service name on it, 352x288, 25 pictures/s,
# I and P pictures only, a GOP a second) per service named in the default sky, and one clip
# marked "*" for any other service. TestCard/index.txt maps service names to clip files.
# Generated with ffmpeg; a machine without it still builds, the programmes then show flat grey.
find_program(FFMPEG_EXECUTABLE ffmpeg)
if(NOT FFMPEG_EXECUTABLE)
  message(STATUS "ffmpeg not found: no test card clips (the simulated programmes show flat grey)")
  return()
endif()

set(TESTCARD_DIR ${PROGRAM_DIR}/TestCard)
set(TESTCARD_TEXT_DIR ${CMAKE_CURRENT_BINARY_DIR}/testcard)
set(TESTCARD_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Sky.ini)

# Service names of the default sky: "Services=" lists, ";" between names, "|" between the
# groups of a multistream carrier.
set(TESTCARD_NAMES)
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/Sky.ini SKY_SERVICE_LINES REGEX "Services=")
foreach(line IN LISTS SKY_SERVICE_LINES)
  if(line MATCHES "Services=([^,]*)")
    string(REPLACE "|" ";" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(STRIP "${name}" name)
      if(NOT name STREQUAL "")
        list(APPEND TESTCARD_NAMES "${name}")
      endif()
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES TESTCARD_NAMES)

set(TESTCARD_INDEX "")
set(TESTCARD_OUTPUTS)
set(n 0)
foreach(name IN LISTS TESTCARD_NAMES ITEMS "*")
  math(EXPR n "${n} + 1")
  set(file card_${n}.m1v)
  if(name STREQUAL "*")
    set(caption "Test card")
  else()
    set(caption "${name}")
  endif()
  # The caption goes through a file: no quoting of the name inside the filter graph.
  file(CONFIGURE OUTPUT ${TESTCARD_TEXT_DIR}/card_${n}.txt CONTENT "${caption}" @ONLY)
  set(text "")
  if(EXISTS ${TESTCARD_FONT})
    set(text ",drawtext=fontfile=${TESTCARD_FONT}:textfile=card_${n}.txt:expansion=none:fontsize=28:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=6:x=(w-text_w)/2:y=h-64")
  endif()
  add_custom_command(OUTPUT ${TESTCARD_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESTCARD_DIR}
    COMMAND ${FFMPEG_EXECUTABLE} -nostdin -hide_banner -loglevel error -y -threads 1
            -f lavfi -i testsrc=size=352x288:rate=25:duration=4 -vf format=yuv420p${text}
            -c:v mpeg1video -q:v 10 -g 25 -bf 0 -sc_threshold 1000000000 -flags +cgop -an
            -f mpeg1video ${TESTCARD_DIR}/${file}
    DEPENDS ${TESTCARD_TEXT_DIR}/card_${n}.txt
    WORKING_DIRECTORY ${TESTCARD_TEXT_DIR}
    COMMENT "Test card ${file}"
    VERBATIM)
  list(APPEND TESTCARD_OUTPUTS ${TESTCARD_DIR}/${file})
  string(APPEND TESTCARD_INDEX "${file}\t${name}\n")
endforeach()
file(CONFIGURE OUTPUT ${TESTCARD_DIR}/index.txt CONTENT "${TESTCARD_INDEX}" @ONLY)
add_custom_target(test_cards ALL DEPENDS ${TESTCARD_OUTPUTS})
add_dependencies(program_data test_cards)
