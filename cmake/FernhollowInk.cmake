# fernhollow_compile_ink(TARGET_NAME SOURCE OUTPUT [POSITIONS])
#
# Compiles the ink story SOURCE (relative to the current source folder) into
# the story file OUTPUT (relative to the current binary folder) at build time,
# with fernhollow-inkc. The compiler writes a depfile naming every file the
# story INCLUDEs, so editing any of them rebuilds the story file (Ninja and
# Make both read it). With POSITIONS, the story's source positions are
# written next to it too (OUTPUT.positions), so that runtime errors name the
# ink line. TARGET_NAME is a target that is built by default; other targets
# may depend on it.
function(fernhollow_compile_ink TARGET_NAME SOURCE OUTPUT)
  get_filename_component(source_path "${SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output_path "${OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(output_folder "${output_path}" DIRECTORY)
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${TARGET_NAME}.d")
  cmake_parse_arguments(PARSE_ARGV 3 INK "POSITIONS" "" "")
  set(positions_option "")
  set(byproducts "")
  if(INK_POSITIONS)
    set(positions_option --positions)
    set(byproducts "${output_path}.positions")
  endif()
  add_custom_command(
    OUTPUT "${output_path}"
    BYPRODUCTS ${byproducts}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}"
    COMMAND fernhollow-inkc "${source_path}" -o "${output_path}" --depfile "${depfile}" ${positions_option}
    DEPENDS fernhollow-inkc "${source_path}"
    DEPFILE "${depfile}"
    COMMENT "Compiling the ink story ${SOURCE}"
    VERBATIM)
  add_custom_target(${TARGET_NAME} ALL DEPENDS "${output_path}")
endfunction()
