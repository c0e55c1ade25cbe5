// Small sound-synthesis kit of escape-synth: oscillators, seeded noise, envelopes, biquad
// filters, and mixing into growing buffers (one-shot effects) or circular buffers (loops that
// must join seamlessly: every note tail and echo that runs past the end wraps to the start).
//
// Everything is deterministic: noise comes from a seeded generator, never from the clock.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;
using Buffer = std::vector<float>;

inline size_t Samples(double seconds) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * RATE));
}
inline double MidiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// splitmix64: small, fast, and the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    float Bipolar() { return static_cast<float>(Unit() * 2.0 - 1.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t state_;
};

uint64_t SeedOf(const std::string& text);  // FNV-1a of a name, so each sound has its own seed

enum class Wave { Sine, Triangle, Square, Saw };
float Osc(Wave wave, double phase);  // phase in cycles; band-unlimited but soft enough here

// Amplitude envelope: linear attack, exponential decay with time constant `tau` (0 = none),
// linear release over the last `release` seconds of the sound.
struct Env {
    double attack = 0.003;
    double tau = 0.0;
    double release = 0.01;
};
float EnvAt(const Env& env, double t, double duration);

struct ToneParams {
    double f0 = 440;
    double f1 = 0;  // end frequency of an exponential glide; 0 = no glide
    double duration = 0.1;
    Wave wave = Wave::Sine;
    Env env;
    float gain = 1.0f;
    double vibrato_hz = 0;
    double vibrato_semitones = 0;
};
Buffer Tone(const ToneParams& params);

// Inharmonic struck sound: partials at f × ratio, the higher ones decaying faster.
Buffer Bell(double f, double duration, const std::vector<double>& ratios, double tau,
            float gain = 1.0f);
// Two-operator FM tone (bells, electric pianos): modulator at f × ratio, index decaying.
Buffer Fm(double f, double duration, double ratio, double index, double index_tau, const Env& env,
          float gain = 1.0f);
// Plucked string (Karplus-Strong) with a seeded excitation.
Buffer Pluck(double f, double duration, uint64_t seed, double damping = 0.996, float gain = 1.0f);

struct NoiseParams {
    double duration = 0.1;
    uint64_t seed = 1;
    double lowpass = 0;   // Hz, 0 = none
    double highpass = 0;  // Hz, 0 = none
    double band = 0;      // band-pass centre in Hz, 0 = none
    double q = 1.0;       // of the band-pass
    Env env;
    float gain = 1.0f;
};
Buffer Noise(const NoiseParams& params);

// RBJ biquad.
class Biquad {
public:
    Biquad() = default;
    // Coefficients of the difference equation, normalised by a0 here.
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}
    static Biquad LowPass(double hz, double q = 0.7071);
    static Biquad HighPass(double hz, double q = 0.7071);
    static Biquad BandPass(double hz, double q);
    float Run(float x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }
    // Takes the other filter's coefficients and keeps this one's state (time-varying filters).
    void Retune(const Biquad& other) {
        b0_ = other.b0_, b1_ = other.b1_, b2_ = other.b2_, a1_ = other.a1_, a2_ = other.a2_;
    }
    void Apply(Buffer& buffer);
    // Filters a loop as the periodic signal it is: a first pass settles the filter's state on the
    // loop's own end, so the output joins seamlessly.
    void ApplyPeriodic(Buffer& buffer);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Band-passed noise whose centre glides exponentially from `f0` to `f1` (whooshes, zips).
Buffer SweptNoise(double duration, uint64_t seed, double f0, double f1, double q, const Env& env,
                  float gain = 1.0f);

// Adds `src` into `dst` from `at` seconds on, growing `dst` as needed.
void Mix(Buffer& dst, const Buffer& src, double at, float gain = 1.0f);
// Adds `src` into the loop `dst` from sample `at` on, wrapping past the end to the start.
void MixWrap(Buffer& dst, const Buffer& src, size_t at, float gain = 1.0f);
// Multiplies by 1 + depth × sin(2π (cycles × i / n + phase)): a whole number of cycles per loop.
void LoopTremolo(Buffer& loop, int cycles, float depth, double phase = 0);
// Feedback echo; `wrap` for loops (the echo tails wrap), otherwise the buffer grows.
void Echo(Buffer& buffer, double delay, float feedback, int repeats, bool wrap);
void Gain(Buffer& buffer, float gain);
void FadeEdges(Buffer& buffer, double in_seconds, double out_seconds);
void Normalize(Buffer& buffer, float peak);
// Soft saturation keeps mixed loops free of hard clipping.
void SoftClip(Buffer& buffer);

}  // namespace synth
