# The sources of one layer: every .cpp and .h below folder, with the other operating system's
# files (names ending in _linux or _win) left out.
function(quaverly_layer_sources out folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_linux\\.(cpp|h)$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.(cpp|h)$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
