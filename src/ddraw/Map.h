#pragma once
// The tile map container: a scroll position with a change flag and the lists a map would hold.
// Nothing loads, scrolls or draws a map; it exists empty for the engine's lifetime and releases
// what it holds in a fixed order (map objects leave the engine's sprite list before they go).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/VTObject.h"

namespace quarn {

class TVTDDraw;
class TVTSprites;
class TVTSprite;

class TVTMap : public TVTObject {
public:
    TVTMap(TVTDDraw* draw, TVTSprites* engineSprites);
    ~TVTMap() override;
    TVTMap(const TVTMap&) = delete;
    TVTMap& operator=(const TVTMap&) = delete;

    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    // Releases everything the map holds.
    void Clear();

    TVTDDraw* Draw;
    TVTSprites* EngineSprites;
    // The map's own sprite list (made when the engine has sprite lists).
    std::unique_ptr<TVTSprites> Sprites;
    // Map objects: they stand in the engine's sprite list, which owns them.
    std::vector<TVTSprite*> Objects;
    std::vector<std::vector<uint8_t>> Blocks;
    std::vector<std::vector<uint8_t>> Tiles;
    std::array<std::vector<uint8_t>, 9> Layers;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    bool Changed = false;
};

}  // namespace quarn
