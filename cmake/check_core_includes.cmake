# cmake -DSOURCES_FILE=<list of the core library's files> -P check_core_includes.cmake
# Fails when a file of the core library includes a QtWidgets header by its module path (the plain
# <QWidget> form cannot even be found from the core; see core_widget_probe.cpp), or a header of the
# gui side: the windows (ui/) and the program with its shared state (app/).
file(STRINGS "${SOURCES_FILE}" sources)
set(bad)
foreach(src IN LISTS sources)
  file(STRINGS "${src}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*([<\"](QtWidgets/|QtWidgets>)|\"(app|ui)/)")
  if(hits)
    list(APPEND bad "${src}: ${hits}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "core files that include QtWidgets or a gui header:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "core include check: ${count} files, no QtWidgets or gui include")
