# Renders every picture of assets/sprites/ (SVG) to PNG at build time with librsvg's
# rsvg-convert (package librsvg2-bin), which draws the gradients, blurs and filters of the art,
# at the size each SVG declares: its size in pixels on the 1080x1920 reference screen. The
# renderers draw those PNGs (larger windows scale them up, smaller ones get copies resized with
# an area filter), in the window and in screenshots alike. One command per picture: a build
# renders only the pictures that changed. The PNGs go to ${CMAKE_BINARY_DIR}/sprites, where the
# game finds them from the executable (build/bin/../sprites); the folder's .source file names
# the sprites folder it serves.
set(ESCAPE_SPRITE_SOURCE ${CMAKE_SOURCE_DIR}/assets/sprites)
set(ESCAPE_SPRITE_DIR ${CMAKE_BINARY_DIR}/sprites)

find_program(ESCAPE_RSVG_CONVERT rsvg-convert)
if(NOT ESCAPE_RSVG_CONVERT)
  message(WARNING "rsvg-convert (package librsvg2-bin) was not found: the game rasterises its "
    "pictures at run time, without their filters and blurs")
  return()
endif()

file(MAKE_DIRECTORY ${ESCAPE_SPRITE_DIR})
file(WRITE ${ESCAPE_SPRITE_DIR}/.source.new "${ESCAPE_SPRITE_SOURCE}\n")
file(COPY_FILE ${ESCAPE_SPRITE_DIR}/.source.new ${ESCAPE_SPRITE_DIR}/.source ONLY_IF_DIFFERENT)
file(REMOVE ${ESCAPE_SPRITE_DIR}/.source.new)

file(GLOB_RECURSE escape_svgs CONFIGURE_DEPENDS RELATIVE ${ESCAPE_SPRITE_SOURCE}
  ${ESCAPE_SPRITE_SOURCE}/*.svg)
set(escape_pngs)
foreach(svg ${escape_svgs})
  string(REGEX REPLACE "\\.svg$" ".png" png ${svg})
  add_custom_command(
    OUTPUT ${ESCAPE_SPRITE_DIR}/${png}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/render-sprite.sh ${ESCAPE_RSVG_CONVERT}
            ${ESCAPE_SPRITE_SOURCE}/${svg} ${ESCAPE_SPRITE_DIR}/${png}
    DEPENDS ${ESCAPE_SPRITE_SOURCE}/${svg} ${CMAKE_SOURCE_DIR}/cmake/render-sprite.sh
    COMMENT "Rendering ${svg}"
    VERBATIM)
  list(APPEND escape_pngs ${ESCAPE_SPRITE_DIR}/${png})
endforeach()
add_custom_target(escape-sprites ALL DEPENDS ${escape_pngs})

# Whoever runs the game or its tests gets the pictures with it, also when built as one target.
function(escape_sprites_add_consumers)
  foreach(consumer escape escape-bench test_platform test_game test_app)
    if(TARGET ${consumer})
      add_dependencies(${consumer} escape-sprites)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL escape_sprites_add_consumers)
