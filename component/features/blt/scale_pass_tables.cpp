#include "features/blt/scale_pass_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Nudges positions that land on a sample just past it.
constexpr float kNudge = 0.000061f;
// Far beyond any plane; integer positions stay within it, so that no sum overflows.
constexpr int kFar = 1 << 30;

// An integral value as an int within +-kFar; NaN as -kFar.
int ToInt(float integral) {
    if (!(integral > -static_cast<float>(kFar))) return -kFar;
    return integral < static_cast<float>(kFar) ? static_cast<int>(integral) : kFar;
}

int Floor(float v) { return ToInt(std::floor(v)); }
int Trunc(float v) { return ToInt(std::trunc(v)); }
int Ceil(float v) { return ToInt(std::ceil(v)); }

oxa::oxa_int32 Bits(float f) {
    oxa::oxa_int32 word;
    std::memcpy(&word, &f, sizeof(word));
    return word;
}

// The table row of position p's fraction: trunc(phases * fraction), or phases (the identity row)
// where that is not below phases (a fraction that rounds to 1, or NaN).
oxa::oxa_int32 Phase(float p, oxa::oxa_uint32 phases) {
    const float t = static_cast<float>(phases) * (p - std::floor(p));
    return t >= 0.0f && t < static_cast<float>(phases) ? static_cast<oxa::oxa_int32>(t)
                                                        : static_cast<oxa::oxa_int32>(phases);
}

// The column entries of positions ps into t: each column's four taps floor(p) - 1 + k (k = 0..3)
// clamped into a plane srcWidth wide lie in one 32-bit load from the column's window, which stays
// inside the row (within the pitch, which holds whole words, when the row is narrower than four).
// For each tap k in turn, its shift in the window's word (0, 8, 16 or 24); the phases; the windows'
// first columns.
void AddWindows(const std::vector<float>& ps, int srcWidth, oxa::oxa_uint32 phases, BltPassTable* t) {
    const int lastWindow = std::max(0, srcWidth - 4);
    std::vector<oxa::oxa_int32> windows(ps.size());
    for (size_t c = 0; c < ps.size(); ++c) windows[c] = std::min(std::clamp(Floor(ps[c]) - 1, 0, srcWidth - 1), lastWindow);
    for (int k = 0; k < 4; ++k)
        for (size_t c = 0; c < ps.size(); ++c)
            t->words.push_back(8 * (std::clamp(Floor(ps[c]) - 1 + k, 0, srcWidth - 1) - windows[c]));
    for (float p : ps) t->words.push_back(Phase(p, phases));
    t->words.insert(t->words.end(), windows.begin(), windows.end());
}

// The longest run of column pairs of t's count columns whose windows advance three source columns
// every two destination ones: columns x and x + 1 with windows at w and w + 1, the next pair's at
// w + 3, every tap its window's column (shifts 0, 8, 16, 24). Its phases are reordered as
// BuildLumaPassTable says.
void AddPairRun(int count, BltPassTable* t) {
    const oxa::oxa_int32* shifts = t->words.data();
    const oxa::oxa_int32* at = shifts + 5 * static_cast<size_t>(count);
    const auto plain = [&](int x) {
        for (int k = 0; k < 4; ++k)
            if (shifts[k * static_cast<size_t>(count) + x] != 8 * k) return false;
        return true;
    };
    for (int parity = 0; parity < 2; ++parity) {
        int start = -1;
        for (int x = parity; x + 1 < count; x += 2) {
            if (!plain(x) || !plain(x + 1) || at[x + 1] != at[x] + 1) {
                start = -1;
                continue;
            }
            if (start < 0 || at[x] != at[x - 2] + 3) start = x;
            const int pairs = (x - start) / 2 + 1;
            if (pairs > t->run) {
                t->run = pairs;
                t->runFirst = start;
                t->lumaLeft = at[start];
            }
        }
    }
    // The run's phases: the pairs' first columns', then their second ones', so that each kind's
    // weights lie side by side.
    oxa::oxa_int32* phases = t->words.data() + 4 * static_cast<size_t>(count) + t->runFirst;
    std::vector<oxa::oxa_int32> pairs(phases, phases + 2 * t->run);
    for (int i = 0; i < t->run; ++i) {
        phases[i] = pairs[2 * i];
        phases[t->run + i] = pairs[2 * i + 1];
    }
}

// The texel index of an integral (or NaN) f on an axis of n texels, clamped into it, NaN as 0.
oxa::oxa_int32 ClampedIndex(float f, int n) {
    const float last = static_cast<float>(n - 1);
    return static_cast<oxa::oxa_int32>(f > 0.0f ? (f < last ? f : last) : 0.0f);
}

}  // namespace

BltPassTable BuildLumaPassTable(const BltRect& src, const BltRect& dst, int srcWidth, oxa::oxa_uint32 phases) {
    BltPassTable t;
    const int sW = Trunc(src.right - src.left), dW = Trunc(dst.right - dst.left);
    const int sH = Trunc(src.bottom - src.top), dH = Trunc(dst.bottom - dst.top);
    const float fx = static_cast<float>(sW) / static_cast<float>(dW);
    const float fy = static_cast<float>(sH) / static_cast<float>(dH);
    t.pixels = {Trunc(dst.left), Trunc(dst.top), dW, dH};
    std::vector<float> xs(static_cast<size_t>(dW));
    for (int x = 0; x < dW; ++x) xs[x] = static_cast<float>(x) * fx + src.left + kNudge;
    AddWindows(xs, srcWidth, phases, &t);
    AddPairRun(dW, &t);
    t.rowsAt = static_cast<int>(t.words.size());
    std::vector<float> ys(static_cast<size_t>(dH));
    for (int y = 0; y < dH; ++y) ys[y] = static_cast<float>(y) * fy + src.top + kNudge;
    for (float p : ys) t.words.push_back(std::clamp(Floor(p) - 1, -kFar, kFar));
    for (float p : ys) t.words.push_back(Phase(p, phases));
    return t;
}

BltPixels BltConversionPixels(const BltRect& dstRect, int width, int height) {
    const int left = std::max(0, Ceil(dstRect.left)), top = std::max(0, Ceil(dstRect.top));
    const int right = std::min(width, Ceil(dstRect.right)), bottom = std::min(height, Ceil(dstRect.bottom));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

BltPassTable BuildConversionPassTable(const BltAffineMap& m, const BltRect& dstRect, int dstWidth, int dstHeight,
                                      int srcWidth, int srcHeight, int chromaWidth, oxa::oxa_uint32 phases) {
    BltPassTable t;
    t.pixels = BltConversionPixels(dstRect, dstWidth, dstHeight);
    const BltPixels& px = t.pixels;
    // The other axis's terms rs01 dy and rs10 dx are zeros (dx, dy >= 0), the same for every pixel.
    std::vector<float> sx(static_cast<size_t>(px.width)), xs(sx.size());
    for (int x = 0; x < px.width; ++x) {
        const float dx = static_cast<float>(px.left + x) / static_cast<float>(dstWidth);
        sx[x] = m.m0 + m.rs00 * dx + m.rs01 * 0.0f;
        xs[x] = sx[x] * static_cast<float>(srcWidth) + kNudge;
    }
    AddWindows(xs, srcWidth, phases, &t);
    // Chroma half a sample right, read as a linear sampler with clamped edges would.
    const float halfX = 0.5f / static_cast<float>(srcWidth / 2), halfY = 0.5f / static_cast<float>(srcHeight / 2);
    std::vector<float> us(sx.size());
    for (size_t x = 0; x < sx.size(); ++x) us[x] = (sx[x] + halfX) * static_cast<float>(chromaWidth) - 0.5f;
    // Both texels of each in one 32-bit load: its first texel, then each texel's shift in it.
    std::vector<oxa::oxa_int32> i0(us.size()), i1(us.size()), q(us.size());
    for (size_t x = 0; x < us.size(); ++x) {
        i0[x] = ClampedIndex(std::floor(us[x]), chromaWidth);
        i1[x] = ClampedIndex(std::floor(us[x]) + 1.0f, chromaWidth);
        q[x] = std::max(0, std::min(i0[x], chromaWidth - 2));
    }
    t.words.insert(t.words.end(), q.begin(), q.end());
    for (size_t x = 0; x < us.size(); ++x) t.words.push_back(16 * (i0[x] - q[x]));
    for (size_t x = 0; x < us.size(); ++x) t.words.push_back(16 * (i1[x] - q[x]));
    for (float u : us) t.words.push_back(Bits(u - std::floor(u)));
    t.rowsAt = static_cast<int>(t.words.size());
    std::vector<float> sy(static_cast<size_t>(px.height));
    for (int y = 0; y < px.height; ++y) {
        const float dy = static_cast<float>(px.top + y) / static_cast<float>(dstHeight);
        sy[y] = m.m1 + m.rs10 * 0.0f + m.rs11 * dy;
    }
    for (float s : sy) t.words.push_back(Bits(s));
    for (float s : sy) t.words.push_back(Bits(s + halfY));
    return t;
}
