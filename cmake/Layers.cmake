# The product's folders and their floors, from the bottom up. A folder may use what its own
# folder holds and what lies on a lower floor, never a folder on its own floor or above. A folder
# below one of these (src/editor/x) stands on the floor of the nearest listed one. Both the link
# check (CheckLinks.cmake) and the include check (CheckIncludes.cmake) read this table.
set(CORVANEL_LAYERS
  src/util=0
  src/model=1
  src/midi=1
  src/library=2
  src/explore/core=2
  src/controllers=2
  src/interface/services=2
  src/interface/controls=3
  src/interface/params=4
  src/interface/form=5
  src/interface/access=5
  src/calculator=6
  src/explore=6
  src/msgbox=6
  src/librarywindow=6
  src/controllerswindow=6
  src/editor=7
  src/app=8
  tools=8
  tools/corvanel-tool=8
  tools/corvanel-emu=8
)

# The floors below the toolkit: the command-line programs use them without a window.
set(CORVANEL_NO_WIDGETS src/util src/model src/midi src/library src/explore/core
  src/controllers)

# corvanel_layer_of(PATH FOLDER LEVEL): the listed folder that holds PATH (relative to the project
# root) and its floor; both NOTFOUND when no listed folder holds it.
function(corvanel_layer_of path outFolder outLevel)
  set(bestFolder NOTFOUND)
  set(bestLevel NOTFOUND)
  set(bestLength -1)
  foreach(entry IN LISTS CORVANEL_LAYERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 level)
    string(LENGTH "${folder}" length)
    if((path STREQUAL folder OR path MATCHES "^${folder}/") AND length GREATER bestLength)
      set(bestFolder "${folder}")
      set(bestLevel "${level}")
      set(bestLength ${length})
    endif()
  endforeach()
  set(${outFolder} "${bestFolder}" PARENT_SCOPE)
  set(${outLevel} "${bestLevel}" PARENT_SCOPE)
endfunction()

# corvanel_may_use(FROM TO RESULT): TRUE when a product file or target in folder FROM may use
# one in folder TO, both relative to the project root.
function(corvanel_may_use from to result)
  corvanel_layer_of("${from}" fromFolder fromLevel)
  corvanel_layer_of("${to}" toFolder toLevel)
  if(NOT fromFolder OR NOT toFolder)
    set(${result} FALSE PARENT_SCOPE)
  elseif(fromFolder STREQUAL toFolder OR toLevel LESS fromLevel)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# TRUE when PATH (relative to the project root) belongs to the product: the programs and their
# libraries, not the tests, benchmarks or fuzzers.
function(corvanel_is_product path result)
  if(path MATCHES "^(src|tools)(/|$)")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
