# Generates every sound of the audio catalogue at build time (no binary sounds in the repository):
# escape-synth writes ${CMAKE_BINARY_DIR}/sounds/*.wav, where the audio kit finds them from the
# executable (build/bin/../sounds). Re-run when the catalogue or the synthesiser changes.
if(NOT TARGET escape-synth)
  return()
endif()

# The synthesiser reads the catalogue with the game's own parser (standard library only).
target_sources(escape-synth PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/services/AudioCatalogue.cpp)
target_include_directories(escape-synth PRIVATE ${CMAKE_SOURCE_DIR}/src)
# Keep generation fast in Debug builds too.
target_compile_options(escape-synth PRIVATE -O2)
target_link_libraries(escape-synth PRIVATE Threads::Threads)

set(ESCAPE_SOUND_DIR ${CMAKE_BINARY_DIR}/sounds)
set(ESCAPE_AUDIO_CATALOGUE ${CMAKE_SOURCE_DIR}/assets/audio/catalogue.txt)
set(escape_sounds_stamp ${ESCAPE_SOUND_DIR}/.generated)

add_custom_command(
  OUTPUT ${escape_sounds_stamp}
  COMMAND $<TARGET_FILE:escape-synth> --catalogue ${ESCAPE_AUDIO_CATALOGUE}
          --out ${ESCAPE_SOUND_DIR} --stamp ${escape_sounds_stamp}
  DEPENDS escape-synth ${ESCAPE_AUDIO_CATALOGUE}
  COMMENT "Generating sounds into ${ESCAPE_SOUND_DIR}"
  VERBATIM)
add_custom_target(escape-sounds ALL DEPENDS ${escape_sounds_stamp})

# Whoever runs the game or its tests gets the sounds with it, also when built as a single target.
# The test targets are declared after this file is included, hence the deferred call.
function(escape_sounds_add_consumers)
  foreach(consumer escape test_platform test_sound test_game test_app)
    if(TARGET ${consumer})
      add_dependencies(${consumer} escape-sounds)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL escape_sounds_add_consumers)
