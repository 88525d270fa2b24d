// CRC-32 of long runs by carry-less multiplication (the native tools only).
//
// The bytes of a 16-byte block, read little-endian into a 128-bit number,
// are the coefficients of a polynomial with bit k standing for x^(127-k),
// since the reflected CRC takes the lowest bit of the first byte first. The
// register of a run is the CRC of everything up to it; what matters is the
// polynomial's remainder modulo P. A block S that stands `d` bits ahead of
// the block B is folded onto B: with H its high-degree half (the low 64 bits)
// and L its low-degree half,
//     S * x^d = H * x^(64+d) + L * x^d  ==  H * (x^(64+d) mod P) + L * (x^d mod P)
// and both products have fewer than 96 terms, so they fit in B's 128 bits.
// A carry-less multiply of two bit-reversed 64-bit numbers gives the
// product bit-reversed over 127 bits, one place short of 128: each constant
// is taken one power lower to make up for it. Four blocks are folded side by
// side, 64 bytes a round, then onto one another; the last block, with the
// bytes short of a block, goes through the table CRC with a register of 0,
// which gives the same remainder as the whole run (the starting register is
// added into the first four bytes, as the table loop adds it).
#include "common/crc32_bytes.h"

#if defined(__x86_64__) && !defined(TARGET_DOS)

#include <immintrin.h>

namespace {

// x^n mod P (bit i standing for x^i), P = x^32 + 0x04C11DB7's terms.
constexpr uint32_t PowerModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    return r;
}

constexpr uint32_t Reflect32(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        if (v & (1u << i)) r |= 1u << (31 - i);
    return r;
}

// The multiplier x^n mod P as the high half of a bit-reversed 64-bit operand.
constexpr uint64_t FoldConstant(unsigned n) { return static_cast<uint64_t>(Reflect32(PowerModP(n))) << 32; }

// For a fold over `bits`: the low half of the register (H) with x^(64+bits-1), the high half (L) with x^(bits-1).
constexpr uint64_t Fold512High = FoldConstant(64 + 512 - 1), Fold512Low = FoldConstant(512 - 1);
constexpr uint64_t Fold128High = FoldConstant(64 + 128 - 1), Fold128Low = FoldConstant(128 - 1);

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i block, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) uint32_t FoldRun(const uint8_t* bytes, size_t count, uint32_t crc) {
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(Fold512Low), static_cast<long long>(Fold512High));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(Fold128Low), static_cast<long long>(Fold128High));
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i x0 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(bytes + 16), x2 = load(bytes + 32), x3 = load(bytes + 48);
    bytes += 64;
    count -= 64;
    while (count >= 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), load(bytes));
        x1 = _mm_xor_si128(Fold(x1, by512), load(bytes + 16));
        x2 = _mm_xor_si128(Fold(x2, by512), load(bytes + 32));
        x3 = _mm_xor_si128(Fold(x3, by512), load(bytes + 48));
        bytes += 64;
        count -= 64;
    }
    x1 = _mm_xor_si128(Fold(x0, by128), x1);
    x2 = _mm_xor_si128(Fold(x1, by128), x2);
    x3 = _mm_xor_si128(Fold(x2, by128), x3);
    while (count >= 16) {
        x3 = _mm_xor_si128(Fold(x3, by128), load(bytes));
        bytes += 16;
        count -= 16;
    }
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x3);
    return UpdateCrc32Sliced(bytes, count, UpdateCrc32Sliced(last, sizeof last, 0));
}

bool ProcessorMultipliesCarryLess() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul");
}

}  // namespace

const bool Crc32FoldAvailable = ProcessorMultipliesCarryLess();

uint32_t UpdateCrc32Folded(const uint8_t* bytes, size_t count, uint32_t crc) { return FoldRun(bytes, count, crc); }

#else

const bool Crc32FoldAvailable = false;

uint32_t UpdateCrc32Folded(const uint8_t* bytes, size_t count, uint32_t crc) {
    return UpdateCrc32Sliced(bytes, count, crc);
}

#endif
