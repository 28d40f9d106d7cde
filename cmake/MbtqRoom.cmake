# mbtq_room(<target> <folder> [USES targets...] [PUBLIC_LIBS libs...] [PRIVATE_LIBS libs...]
#           [PCH headers...])
#
# One static library of the sources below src/<folder>. Its headers are reachable only through
# an include folder of its own (a link named <folder> to the source folder), and include folders
# travel along the links: a unit sees the headers of its own room and of the rooms it USES, so
# an include of a room it may not use fails to compile. PCH lists the headers to precompile
# (see MbtqBuildSpeed.cmake).
function(mbtq_room target folder)
  cmake_parse_arguments(R "" "" "USES;PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  set(source_dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp ${source_dir}/*.h)
  add_library(${target} STATIC ${sources})
  set(include_root ${CMAKE_BINARY_DIR}/rooms/${target})
  get_filename_component(parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source_dir} ${include_root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include_root})
  target_link_libraries(${target} PUBLIC ${R_USES} ${R_PUBLIC_LIBS} PRIVATE ${R_PRIVATE_LIBS})
  if(R_PCH)
    target_precompile_headers(${target} PRIVATE ${R_PCH})
  endif()
endfunction()
