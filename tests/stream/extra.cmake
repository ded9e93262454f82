# The stream tests bind the relay's fixed UDP port 2103 (ffprobe, VLC): one at a time.
foreach(t ${FOLDER_TEST_TARGETS})
  add_dependencies(${t} tsreport)
endforeach()
set(EXTRA_TEST_PROPERTIES RESOURCE_LOCK udp2103)

# VLC for real on a virtual X11 display: its own executable, run through xvfb-run with the xcb
# platform (the window steering needs X11), under the same port lock. The display takes clients
# without the cookie (-ac): as root the program starts VLC as "nobody", who cannot read it.
add_executable(test_stream_x11 ${dir}/x11/VlcOnTheRelayTest.cpp)
set_target_properties(test_stream_x11 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(test_stream_x11 PRIVATE test_main skalvion_gui)
add_dependencies(test_stream_x11 Skalvion_2 StreamReader program_data tsreport)
target_compile_definitions(test_stream_x11 PRIVATE SKALVION_PROGRAM_DIR="${PROGRAM_DIR}")
add_test(NAME VlcOnTheRelay.StartVlcFindsTitlesAndStopStreamEndsIt
  COMMAND xvfb-run -a -s "-ac -screen 0 1920x1080x24" $<TARGET_FILE:test_stream_x11>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(VlcOnTheRelay.StartVlcFindsTitlesAndStopStreamEndsIt PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb" RESOURCE_LOCK udp2103 TIMEOUT 300)
