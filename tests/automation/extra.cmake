# The random user-action runs start the real program, which runs the report tool and relays a
# recording to UDP port 2103 on the loopback: they hold that port's lock, so that no test listening
# there meets their datagrams.
foreach(t ${FOLDER_TEST_TARGETS})
  add_dependencies(${t} tsreport)
endforeach()
set(EXTRA_TEST_PROPERTIES RESOURCE_LOCK udp2103)
