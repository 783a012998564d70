# The surface layer, the engine loop and the tile map.
list(APPEND QUARN_DDRAW_SOURCES DDraw.cpp Engine.cpp Map.cpp)
# Recorded frames are written by the picture library.
list(APPEND QUARN_DDRAW_LIBS quarn_media)
