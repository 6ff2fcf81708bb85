// A page of marked-up text: laying out 2,000 characters with 20 colour tags
// at width 600 and drawing it 100 times into a memory image, beside drawing
// the same lines with the font's plain DrawString. "x_plain": the plain
// drawing's time over the markup's (1 = as fast).
#include <orvex/popcap/TextMarkup.h>

#include <BestTime.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the same words twice, with and without colour tags, so that both drawings cover the same
// visible text.
struct Page {
    std::wstring marked, plain;
    Page() {
        static const wchar_t* words[] = {L"lantern", L"garden", L"key", L"door", L"candle", L"mirror", L"clock"};
        int tags = 0;
        // Length is measured on the plain text, so the characters of the tags do not count towards
        // the 2,000.
        for (int i = 0; plain.size() < 2000; ++i) {
            const std::wstring word = words[i % 7];
            // Tags fall on word 5, then 22, 39 and so on. They alternate between a colour and the
            // default, so the text keeps switching between the two.
            if (i % 17 == 5 && tags < 20) {
                marked += (tags % 2 == 0) ? L"#color='FFFFCC00'" : L"#color='default'";
                ++tags;
            }
            marked += word + L" ";
            plain += word + L" ";
        }
    }
};

void BM_MarkupPageLayoutAndDraws(benchmark::State& state) {
    const Page page;
    auto font = std::make_shared<Sexy::SysFont>("DejaVu Sans", 14);
    Sexy::MemoryImage target(640, 480);
    Sexy::Graphics g(&target);
    orvex::popcap::TextMarkup markup;
    markup.set_font(font);
    markup.set_max_width(600);
    const auto ours = [&] {
        // Setting the text drops the layout, so each run pays for one layout and 100 draws.
        markup.set_text(page.marked);
        for (int i = 0; i < 100; ++i) markup.draw(&g);
    };
    // The peer draws the same lines whole, one DrawString a line.
    std::vector<std::wstring> lines;
    {
        std::wstring line;
        // Wraps greedily at the markup's width of 600. Each word in the plain text is followed by
        // a blank, so find() succeeds for each one and the index ends exactly at the size.
        for (std::size_t at = 0; at < page.plain.size();) {
            const std::size_t end = page.plain.find(L' ', at);
            const std::wstring word = page.plain.substr(at, end - at);
            if (!line.empty() && font->StringWidth(line + L" " + word) > 600) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? L"" : L" ") + word;
            at = end + 1;
        }
        // The loop stores a line only when the next word overflows it, so the last one is added
        // here.
        lines.push_back(line);
    }
    const auto plain = [&] {
        for (int i = 0; i < 100; ++i)
            for (std::size_t l = 0; l < lines.size(); ++l)
                font->DrawString(&g, 0, static_cast<int>(l) * font->GetHeight() + font->GetAscent(), lines[l],
                                 Sexy::Color::White, Sexy::Rect());
    };
    for (auto _ : state) ours();
    // Measured after the timed loop, so it does not enter the reported time.
    state.counters["x_plain"] = benchkit::best_seconds(plain, 3, 500) / benchkit::best_seconds(ours, 3, 500);
    state.counters["blocks"] = static_cast<double>(markup.blocks().size());
}
BENCHMARK(BM_MarkupPageLayoutAndDraws)->Unit(benchmark::kMillisecond);

void BM_MarkupLayoutOnly(benchmark::State& state) {
    const Page page;
    auto font = std::make_shared<Sexy::SysFont>("DejaVu Sans", 14);
    orvex::popcap::TextMarkup markup;
    markup.set_font(font);
    markup.set_max_width(600);
    for (auto _ : state) {
        markup.set_text(page.marked);
        // Layout is done on demand; asking for the dimensions forces it, and without this the loop
        // would time little more than storing the text.
        benchmark::DoNotOptimize(markup.dimensions());
    }
}
BENCHMARK(BM_MarkupLayoutOnly)->Unit(benchmark::kMicrosecond);

} // namespace
