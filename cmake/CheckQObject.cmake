# Fails when a class of the product carries Q_OBJECT without needing it: it declares no signals,
# slots, properties or invokables, and nothing finds it through qobject_cast, findChild or
# findChildren. A header holds one class named after the file. Run as a script:
#   cmake -DROOT=<project root> -P CheckQObject.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckQObject.cmake needs -DROOT=...")
endif()

file(GLOB_RECURSE headers RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/tools/*.h")
file(GLOB_RECURSE sources "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tools/*.h"
  "${ROOT}/tools/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/bench/*.h"
  "${ROOT}/bench/*.cpp" "${ROOT}/fuzz/*.cpp")
set(casts "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "(qobject_cast|findChild|findChildren)<")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "(qobject_cast|findChild|findChildren)<[A-Za-z_0-9]+" found "${line}")
    foreach(each IN LISTS found)
      string(REGEX REPLACE ".*<" "" name "${each}")
      list(APPEND casts "${name}")
    endforeach()
  endforeach()
endforeach()

list(SORT headers)
set(faults "")
foreach(header IN LISTS headers)
  file(READ "${ROOT}/${header}" text)
  if(NOT text MATCHES "Q_OBJECT")
    continue()
  endif()
  if(text MATCHES "(signals|slots|Q_SIGNALS|Q_SLOTS)[ \t]*:|Q_PROPERTY|Q_INVOKABLE|Q_SIGNAL|Q_SLOT")
    continue()
  endif()
  get_filename_component(class "${header}" NAME_WE)
  if(class IN_LIST casts)
    continue()
  endif()
  list(APPEND faults "${header}: ${class} has Q_OBJECT but no signals or slots, and nothing casts to it")
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Q_OBJECT where no meta-object is needed:\n${text}")
endif()
