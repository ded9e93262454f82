# The Linux DVB back-end's tests drive the back-end against a fake of the kernel's DVB core whose
# demodulator sees the simulated sky (linked beside it, with streamreader_objs).
foreach(t ${FOLDER_TEST_TARGETS})
  target_link_libraries(${t} PRIVATE linuxdvb_objs)
endforeach()

# libFakeDvb.so beside the program: LD_PRELOAD serves /dev/dvb/adapter0 from the fake DVB core on
# the real clock, for a client written by others (dvbv5-zap) and for the program itself.
find_package(Threads REQUIRED)
set(FAKE_DVB_SKY CarrierInfo SkyModel Scenario Modcod TsGenerator TestCard Antenna)
list(TRANSFORM FAKE_DVB_SKY PREPEND ${CMAKE_SOURCE_DIR}/streamreader/)
list(TRANSFORM FAKE_DVB_SKY APPEND .cpp)
add_library(FakeDvb SHARED ${CMAKE_CURRENT_LIST_DIR}/preload/FakeDvbPreload.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeDvbCore.cpp
            ${FAKE_DVB_SKY})
target_include_directories(FakeDvb PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/streamreader
                           ${CMAKE_SOURCE_DIR}/backends/linuxdvb)
target_compile_definitions(FakeDvb PRIVATE STREAMREADER_BUILD)
target_link_libraries(FakeDvb PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
target_link_options(FakeDvb PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/preload/exports.map)
set_property(TARGET FakeDvb APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/preload/exports.map)
set_target_properties(FakeDvb PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROGRAM_DIR} AUTOMOC OFF
                      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)

# A client written by others (dvbv5-zap, from dvb-tools) and the program itself through the preload.
foreach(mode zap program)
  if(mode STREQUAL "zap")
    set(name LinuxDvbPreload.DvbV5ZapRecordsTheScenariosServicesOnEveryDriverProfile)
  else()
    set(name LinuxDvbPreload.TheProgramTunesMeasuresAndRecordsWhatDvbV5ZapRecords)
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/preload/preload_test.sh ${mode} ${PROGRAM_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
