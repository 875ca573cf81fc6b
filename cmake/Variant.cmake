# A library built once more from its own sources with other compile and link
# options, for the sanitizer and fuzzing builds:
#   kresmar_add_variant(<name> OF <library> COMPILE <options...> LINK <options...>
#                       [DEPENDS <libraries...>])
# The variant has the library's sources and public include folders, and
# links DEPENDS (the variants of what the library links) in place of the
# library's own links.
function(kresmar_add_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 VARIANT "" "OF" "COMPILE;LINK;DEPENDS")
  get_target_property(sources ${VARIANT_OF} SOURCES)
  get_target_property(folder ${VARIANT_OF} SOURCE_DIR)
  get_target_property(includes ${VARIANT_OF} INTERFACE_INCLUDE_DIRECTORIES)
  list(TRANSFORM sources PREPEND "${folder}/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${includes})
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_options(${name} PUBLIC ${VARIANT_COMPILE})
  target_link_options(${name} PUBLIC ${VARIANT_LINK})
  target_link_libraries(${name} PUBLIC ${VARIANT_DEPENDS})
endfunction()
