// SDL2's software renderer over a 1024 x 768 surface with one texture made
// from a framework picture: the peer the drawing benchmarks compare with.
#pragma once

#include <sexy/MemoryImage.h>

#include <SDL.h>

struct SdlPeer {
    SdlPeer(Sexy::MemoryImage& picture, SDL_BlendMode blend) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        sprite = SDL_CreateRGBSurfaceWithFormatFrom(picture.GetBits(), picture.GetWidth(), picture.GetHeight(), 32,
                                                    picture.GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        texture = renderer && sprite ? SDL_CreateTextureFromSurface(renderer, sprite) : nullptr;
        if (texture) SDL_SetTextureBlendMode(texture, blend);
    }
    SdlPeer(const SdlPeer&) = delete;
    SdlPeer& operator=(const SdlPeer&) = delete;
    ~SdlPeer() {
        if (texture) SDL_DestroyTexture(texture);
        if (sprite) SDL_FreeSurface(sprite);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // Clears to black; false when SDL could not be set up.
    bool begin() {
        if (!texture) return false;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        return true;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* sprite = nullptr;
    SDL_Texture* texture = nullptr;
};
