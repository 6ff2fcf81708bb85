#pragma once

// One frame by SDL2's own renderer, the peer of our drawing benchmarks:
// a clear to (0x20, 0x30, 0x40), full-screen copies of a layer, square
// sprites where place(i, x, y) puts them, a present, and a wait until the GL
// driver finished. The caller links SDL2 and libepoxy.

#include <SDL.h>
#include <epoxy/gl.h>

namespace benchkit {

template <class Place>
void sdl_frame(SDL_Renderer* renderer, SDL_Texture* layer, int layers, SDL_Texture* sprite, int sprites, int size,
               Place place) {
    SDL_SetRenderDrawColor(renderer, 0x20, 0x30, 0x40, 0xFF);
    SDL_RenderClear(renderer);
    for (int i = 0; i < layers; ++i) SDL_RenderCopy(renderer, layer, nullptr, nullptr);
    for (int i = 0; i < sprites; ++i) {
        int x, y;
        place(i, x, y);
        const SDL_Rect d{x, y, size, size};
        SDL_RenderCopy(renderer, sprite, nullptr, &d);
    }
    SDL_RenderPresent(renderer);
    glFinish();
}

} // namespace benchkit
