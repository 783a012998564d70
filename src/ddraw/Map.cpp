#include "ddraw/Map.h"

#include "ddraw/Sprite.h"

namespace quarn {

TVTMap::TVTMap(TVTDDraw* draw, TVTSprites* engineSprites)
    : Draw(draw), EngineSprites(engineSprites), Sprites(std::make_unique<TVTSprites>(draw)) {
    SetScrollX(0);
    SetScrollY(0);
}

TVTMap::~TVTMap() { Clear(); }

void TVTMap::SetScrollX(int32_t value) {
    if (value == ScrollX) return;
    ScrollX = value;
    Changed = true;
}

void TVTMap::SetScrollY(int32_t value) {
    if (value == ScrollY) return;
    ScrollY = value;
    Changed = true;
}

void TVTMap::Clear() {
    // Map objects leave the engine's sprite list before they are freed.
    for (TVTSprite* object : Objects)
        if (EngineSprites) EngineSprites->Remove(object);  // the returned owner frees it
    Objects.clear();
    Blocks.clear();
    Tiles.clear();
    for (auto& layer : Layers) layer = {};
    if (Sprites) Sprites->Clear();
}

}  // namespace quarn
