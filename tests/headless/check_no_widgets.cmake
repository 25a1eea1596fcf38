# cmake -DLINKS=<file of target=linked,...> -DPROGRAMS=<program,...> -P check_no_widgets.cmake
# Fails naming each headless target whose link graph reaches Qt Widgets or Qt PrintSupport,
# and each program that loads either.
cmake_minimum_required(VERSION 3.25)

set(widget_targets Qt6::Widgets Qt6::PrintSupport)
set(widget_files "libQt6Widgets\\.so|libQt6PrintSupport\\.so")
set(faults)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

file(STRINGS ${LINKS} lines)
if(NOT lines)
  message(FATAL_ERROR "no link graph in ${LINKS}")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE "=.*" "" target "${line}")
  string(REGEX REPLACE "^[^=]*=" "" linked "${line}")
  string(REPLACE "," ";" linked "${linked}")
  foreach(widgets IN LISTS widget_targets)
    if(widgets IN_LIST linked)
      list(APPEND faults "${target} links ${widgets}")
    endif()
  endforeach()
endforeach()

foreach(program IN LISTS PROGRAMS)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program}
    RESOLVED_DEPENDENCIES_VAR loaded UNRESOLVED_DEPENDENCIES_VAR unresolved)
  foreach(library IN LISTS loaded unresolved)
    if(library MATCHES "${widget_files}")
      list(APPEND faults "${program} loads ${library}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "widgets in the headless layer:\n  ${text}")
endif()
list(LENGTH lines targets)
list(LENGTH PROGRAMS programs)
message(STATUS "${targets} headless targets and ${programs} programs link no widgets")
