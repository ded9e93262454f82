# cmake -DSOURCES_FILE=<list of the core library's files> -P check_core_includes.cmake
# Fails when a file of the core library includes a QtWidgets header by its module path (the plain
# <QWidget> form cannot even be found from the core; see core_widget_probe.cpp).
file(STRINGS "${SOURCES_FILE}" sources)
set(bad)
foreach(src IN LISTS sources)
  file(STRINGS "${src}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](QtWidgets/|QtWidgets>)")
  if(hits)
    list(APPEND bad "${src}: ${hits}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "core files that include QtWidgets:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "core include check: ${count} files, no QtWidgets include")
