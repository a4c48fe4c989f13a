# cmake -DSOURCE=<shader> -DOUTPUT=<file> [-DDEFINE=<name>] -P ShaderVariant.cmake
# Writes OUTPUT as the shader SOURCE with "#define DEFINE" in front: shaders that differ
# only by a define are written once (the isosurface caster is the ray caster with
# ISOSURFACE defined), so a fix to the ray march is made in one place.
file(READ "${SOURCE}" text)
get_filename_component(name "${SOURCE}" NAME)
set(head "// Made by the build from ${name}: edit that file, not this one.\n")
if(DEFINE)
  string(APPEND head "#define ${DEFINE}\n")
endif()
set(content "${head}${text}")
# Written only when it changes, so that nothing depending on it is redone.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
