# The random user-action runs start the real program, which relays a recording to UDP port 2103
# (the stream tests' lock) and runs the report tool.
foreach(t ${FOLDER_TEST_TARGETS})
  add_dependencies(${t} tsreport)
endforeach()
set(EXTRA_TEST_PROPERTIES RESOURCE_LOCK udp2103)
