/*
 * Encrypts and decrypts one 32-byte block under a 32-byte key. The two S-box tables are computed
 * at compile time from field arithmetic, and the constructor stretches the key into fifteen
 * 32-byte round keys. The block methods only read those keys: each copies its input into a local
 * state, transforms it and copies it out. Decryption takes the round keys from last to first and
 * undoes each step with its inverse, so a change to one step needs the matching change in its
 * partner.
 */
#include "storage/Rijndael.h"

namespace storage {

namespace {

constexpr int NB = 8;  // columns of the state (words of a block)
constexpr int NK = 8;  // words of the key
// ShiftRows offsets of rows 1, 2 and 3 for Nb = 8 (row 0 never moves).
constexpr int SHIFT[4] = {0, 1, 3, 4};

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t XTime(std::uint8_t a) {
    // A top bit that is shifted out is folded back as 0x1b, the low eight bits of the modulus:
    // 0x80 becomes 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add product in the field, where adding is XOR: each set bit of b adds the matching
// doubling of a. Mul(0x57, 3) is 0x57 ^ 0xae = 0xf9.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// Multiplicative inverse in GF(2^8) as a^254, by squaring (clang's constant evaluation gives up
// on 254 multiplications for each of the 256 bytes); 0 maps to 0 as the cipher defines.
constexpr std::uint8_t Inverse(std::uint8_t a) {
    std::uint8_t result = 1, power = a;
    // 254 is 11111110 in binary, so bit 0 is skipped and the factors a^2, a^4 up to a^128 are
    // multiplied in; their exponents add up to 254.
    for (int e = 254; e != 0; e >>= 1) {
        if (e & 1) result = Mul(result, power);
        power = Mul(power, power);
    }
    return result;
}

constexpr std::uint8_t RotL8(std::uint8_t b, int n) {
    return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

struct Boxes {
    std::array<std::uint8_t, 256> sbox{};
    std::array<std::uint8_t, 256> inv_sbox{};
};

constexpr Boxes MakeBoxes() {
    Boxes boxes;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t b = Inverse(static_cast<std::uint8_t>(i));
        // For i = 1 the inverse is 1, the rotations give 0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 = 0x1f,
        // and 0x1f ^ 0x63 = 0x7c, the value asserted below.
        std::uint8_t s = static_cast<std::uint8_t>(b ^ RotL8(b, 1) ^ RotL8(b, 2) ^ RotL8(b, 3) ^
                                                   RotL8(b, 4) ^ 0x63);
        boxes.sbox[i] = s;
        // The forward map is one-to-one, so writing each i at its own output fills the whole
        // inverse table.
        boxes.inv_sbox[s] = static_cast<std::uint8_t>(i);
    }
    return boxes;
}

constexpr Boxes BOXES = MakeBoxes();
constexpr const std::array<std::uint8_t, 256>& SBOX = BOXES.sbox;
constexpr const std::array<std::uint8_t, 256>& INV_SBOX = BOXES.inv_sbox;

static_assert(SBOX[0x00] == 0x63 && SBOX[0x01] == 0x7c && SBOX[0x53] == 0xed && SBOX[0xff] == 0x16,
              "S-box differs from the cipher's definition");
static_assert(INV_SBOX[0x63] == 0x00 && INV_SBOX[0xed] == 0x53);

// The state: byte r + 4c is row r of column c, the order of the block's bytes.
using State = std::array<std::uint8_t, Rijndael::BLOCK_BYTES>;

// XOR undoes itself, so both directions share this step. round_key must point at 32 readable
// bytes.
void AddRoundKey(State& s, const std::uint8_t* round_key) {
    for (std::size_t i = 0; i < s.size(); ++i) s[i] ^= round_key[i];
}

void SubBytes(State& s) {
    for (auto& b : s) b = SBOX[b];
}

void InvSubBytes(State& s) {
    for (auto& b : s) b = INV_SBOX[b];
}

// Reads from a copy because a row moved in place would overwrite bytes it still needs. Row 2 moves
// by 3: column 0 takes column 3, and column 6 takes column (6 + 3) % 8 = 1.
void ShiftRows(State& s) {
    State t = s;
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < NB; ++c) s[r + 4 * c] = t[r + 4 * ((c + SHIFT[r]) % NB)];
    }
}

void InvShiftRows(State& s) {
    State t = s;
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < NB; ++c) s[r + 4 * ((c + SHIFT[r]) % NB)] = t[r + 4 * c];
    }
}

// The four old bytes are saved first, since each new byte depends on all of them.
void MixColumns(State& s) {
    for (int c = 0; c < NB; ++c) {
        std::uint8_t* col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<std::uint8_t>(Mul(a0, 2) ^ Mul(a1, 3) ^ a2 ^ a3);
        col[1] = static_cast<std::uint8_t>(a0 ^ Mul(a1, 2) ^ Mul(a2, 3) ^ a3);
        col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ Mul(a2, 2) ^ Mul(a3, 3));
        col[3] = static_cast<std::uint8_t>(Mul(a0, 3) ^ a1 ^ a2 ^ Mul(a3, 2));
    }
}

// Multiplies by the inverse of the MixColumns matrix. Its first row against that matrix's first
// column gives 14*2 ^ 11*1 ^ 13*1 ^ 9*3 = 28 ^ 11 ^ 13 ^ 27 = 1, as an inverse must.
void InvMixColumns(State& s) {
    for (int c = 0; c < NB; ++c) {
        std::uint8_t* col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<std::uint8_t>(Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9));
        col[1] = static_cast<std::uint8_t>(Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13));
        col[2] = static_cast<std::uint8_t>(Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11));
        col[3] = static_cast<std::uint8_t>(Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14));
    }
}

// Overwrites secret bytes in a way the optimiser may not drop.
void Wipe(void* data, std::size_t size) {
    volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(data);
    while (size--) *p++ = 0;
}

}  // namespace

Rijndael::Rijndael(std::span<const std::uint8_t, KEY_BYTES> key) {
    // 8 * 15 = 120 words, or 480 bytes, exactly the size of round_keys_. The first eight are the
    // key itself; each later word is the one eight places back XORed with temp.
    constexpr int words = NB * (ROUNDS + 1);
    std::uint8_t* w = round_keys_.data();  // word i is w[4i .. 4i+3]
    for (std::size_t i = 0; i < KEY_BYTES; ++i) w[i] = key[i];
    std::uint8_t rcon = 0x01;
    for (int i = NK; i < words; ++i) {
        std::uint8_t temp[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2],
                                w[4 * (i - 1) + 3]};
        if (i % NK == 0) {
            // RotWord, SubWord, then the round constant x^(i/Nk - 1) on the first byte.
            const std::uint8_t first = temp[0];
            // The rotation is done by the indices, so the old temp[0] has to be saved before this
            // line replaces it.
            temp[0] = static_cast<std::uint8_t>(SBOX[temp[1]] ^ rcon);
            temp[1] = SBOX[temp[2]];
            temp[2] = SBOX[temp[3]];
            temp[3] = SBOX[first];
            // Runs fourteen times, for i = 8 to 112, so the constant passes 0x80 and goes on with
            // 0x1b, 0x36 and so forth.
            rcon = XTime(rcon);
        } else if (i % NK == 4) {  // the extra SubWord of keys longer than six words
            for (auto& b : temp) b = SBOX[b];
        }
        for (int j = 0; j < 4; ++j) w[4 * i + j] = w[4 * (i - NK) + j] ^ temp[j];
    }
}

Rijndael::~Rijndael() {
    Wipe(round_keys_.data(), round_keys_.size());
}

void Rijndael::EncryptBlock(std::span<const std::uint8_t, BLOCK_BYTES> in,
                            std::span<std::uint8_t, BLOCK_BYTES> out) const {
    State s;
    for (std::size_t i = 0; i < BLOCK_BYTES; ++i) s[i] = in[i];
    AddRoundKey(s, &round_keys_[0]);
    for (int round = 1; round < ROUNDS; ++round) {
        SubBytes(s);
        ShiftRows(s);
        MixColumns(s);
        AddRoundKey(s, &round_keys_[round * BLOCK_BYTES]);
    }
    // The last round has no MixColumns, which is why DecryptBlock starts without InvMixColumns.
    SubBytes(s);
    ShiftRows(s);
    AddRoundKey(s, &round_keys_[ROUNDS * BLOCK_BYTES]);
    for (std::size_t i = 0; i < BLOCK_BYTES; ++i) out[i] = s[i];
    Wipe(s.data(), s.size());
}

void Rijndael::DecryptBlock(std::span<const std::uint8_t, BLOCK_BYTES> in,
                            std::span<std::uint8_t, BLOCK_BYTES> out) const {
    State s;
    for (std::size_t i = 0; i < BLOCK_BYTES; ++i) s[i] = in[i];
    AddRoundKey(s, &round_keys_[ROUNDS * BLOCK_BYTES]);
    for (int round = ROUNDS - 1; round >= 1; --round) {
        InvShiftRows(s);
        InvSubBytes(s);
        // The round keys are stored as expanded, not mixed, so this XOR must come before
        // InvMixColumns; swapping the two would give a wrong block.
        AddRoundKey(s, &round_keys_[round * BLOCK_BYTES]);
        InvMixColumns(s);
    }
    InvShiftRows(s);
    InvSubBytes(s);
    AddRoundKey(s, &round_keys_[0]);
    for (std::size_t i = 0; i < BLOCK_BYTES; ++i) out[i] = s[i];
    // The state holds the plaintext by now, so it is cleared before the stack space is reused.
    Wipe(s.data(), s.size());
}

}  // namespace storage
