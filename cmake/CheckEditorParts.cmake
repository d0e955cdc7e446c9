# The editor's window wires parts that own their state: each part hears the window only through
# the view it is given, so its files include neither the window's header nor another part's.
# A file of src/editor that defines no member of the window includes no window header either, so
# that no arrow runs back into the window. Run as a script:
#   cmake -DROOT=<project root> -P CheckEditorParts.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckEditorParts.cmake needs -DROOT=...")
endif()

set(window TEditorForm)
set(parts XBankDocument XEditHistory XDevicePanel XTransferController)

file(GLOB files RELATIVE "${ROOT}" "${ROOT}/src/editor/*.h" "${ROOT}/src/editor/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  get_filename_component(stem "${file}" NAME_WE)
  file(READ "${ROOT}/${file}" text)
  string(FIND "${text}" "${window}::" definesWindow)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"editor/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"editor/([^\".]+)\\.h\".*" "\\1" included "${line}")
    if(included STREQUAL window AND NOT stem STREQUAL window AND definesWindow EQUAL -1)
      list(APPEND faults "${file} includes the window's header but is no part of the window")
    elseif(stem IN_LIST parts AND included IN_LIST parts AND NOT included STREQUAL stem)
      list(APPEND faults "${file} includes the part ${included}: parts meet only in the window")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The window's parts point away from it:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of the editor keep its parts apart")
