# The Linux DVB back-end's tests drive the back-end against a fake of the kernel's DVB core whose
# demodulator sees the simulated sky (linked beside it, with streamreader_objs).
foreach(t ${FOLDER_TEST_TARGETS})
  target_link_libraries(${t} PRIVATE linuxdvb_objs)
endforeach()
