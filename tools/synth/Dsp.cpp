/*
 * Synthesises sounds as buffers of float samples at RATE and processes them. The generators each
 * return a new buffer of Samples(duration) values, shaped by EnvAt or by a decay of their own,
 * while the mixing, echo, fade and level functions change a buffer in place. Noise is drawn from
 * an Rng built on the caller's seed, and no state is shared between calls. A Biquad is the
 * exception within a sound: it is run sample by sample, in order.
 */
#include "Dsp.h"

#include <algorithm>

namespace synth {

uint64_t SeedOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned keeps those above 0x7f from being sign-extended, which would make
    // the seed depend on the platform's char.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

float Osc(Wave wave, double phase) {
    // Phase counts cycles, not radians, and floor also wraps negatives: -0.25 becomes 0.75.
    double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2 * PI * p));
        case Wave::Triangle:
            return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Square:
            return p < 0.5 ? 0.7f : -0.7f;
        case Wave::Saw:
            return static_cast<float>((2 * p - 1) * 0.7);
    }
    return 0;
}

// The stages multiply, so they may overlap in a short sound, and a stage set to zero is skipped.
// With attack 0.1, tau 0.5, release 0.2 and duration 1, t = 0.05 gives 0.5, and t = 0.9 gives
// exp(-1.6) * 0.5, about 0.10.
float EnvAt(const Env& env, double t, double duration) {
    double a = 1.0;
    if (env.attack > 0 && t < env.attack) a = t / env.attack;
    if (env.tau > 0) a *= std::exp(-std::max(0.0, t - env.attack) / env.tau);
    double left = duration - t;
    if (env.release > 0 && left < env.release) a *= std::max(0.0, left / env.release);
    return static_cast<float>(a);
}

Buffer Tone(const ToneParams& params) {
    size_t n = Samples(params.duration);
    Buffer out(n);
    double phase = 0;
    // The glide is even in pitch, not in hertz: from 200 to 800 it passes 400 halfway. An f1 of
    // zero or less holds f0.
    double ratio = params.f1 > 0 ? std::log(params.f1 / params.f0) : 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        double f = ratio != 0 ? params.f0 * std::exp(ratio * t / params.duration) : params.f0;
        if (params.vibrato_semitones > 0) {
            f *= std::pow(
                2.0, params.vibrato_semitones / 12.0 * std::sin(2 * PI * params.vibrato_hz * t));
        }
        out[i] = params.gain * EnvAt(params.env, t, params.duration) * Osc(params.wave, phase);
        // Summing the phase step by step keeps the wave continuous while f changes; computing f *
        // t would make it jump.
        phase += f / RATE;
    }
    return out;
}

Buffer Bell(double f, double duration, const std::vector<double>& ratios, double tau, float gain) {
    size_t n = Samples(duration);
    Buffer out(n);
    // Partial levels never exceed 1, so dividing by their number keeps the sum within gain.
    float norm = gain / static_cast<float>(std::max<size_t>(1, ratios.size()));
    for (size_t k = 0; k < ratios.size(); ++k) {
        double fk = f * ratios[k];
        // A partial at or above half the sample rate would alias to a false lower pitch.
        if (fk >= RATE / 2.0) continue;
        // Later partials are quieter and die sooner: k = 2 gets tau / 2.2 and a level of 1 / 1.7.
        double tk = tau / (1.0 + 0.6 * k);
        double ak = 1.0 / (1.0 + 0.35 * k);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / RATE;
            double env = std::exp(-t / tk) * std::min(1.0, t / 0.002);
            out[i] += static_cast<float>(norm * ak * env * std::sin(2 * PI * fk * t));
        }
    }
    FadeEdges(out, 0, std::min(0.02, duration / 4));
    return out;
}

Buffer Fm(double f, double duration, double ratio, double index, double index_tau, const Env& env,
          float gain) {
    size_t n = Samples(duration);
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        // As the index decays, the sidebands fade and the tone nears a plain sine at f. index_tau
        // is a divisor and must not be zero.
        double idx = index * std::exp(-t / index_tau);
        double m = std::sin(2 * PI * f * ratio * t);
        out[i] =
            gain * EnvAt(env, t, duration) * static_cast<float>(std::sin(2 * PI * f * t + idx * m));
    }
    return out;
}

// Karplus-Strong string: a delay line of one period starts as noise, and each value read is
// replaced by its damped average with the one read before. The averaging removes high harmonics
// first, and the line's length sets the pitch.
Buffer Pluck(double f, double duration, uint64_t seed, double damping, float gain) {
    size_t n = Samples(duration);
    size_t period = std::max<size_t>(2, static_cast<size_t>(RATE / f));
    Rng rng(seed);
    std::vector<float> line(period);
    for (auto& v : line) v = rng.Bipolar();
    Buffer out(n);
    size_t pos = 0;
    float prev = 0;
    for (size_t i = 0; i < n; ++i) {
        float cur = line[pos];
        float next = static_cast<float>(damping * 0.5 * (cur + prev));
        prev = cur;
        line[pos] = next;
        out[i] = gain * cur;
        pos = (pos + 1) % period;
    }
    FadeEdges(out, 0.001, std::min(0.05, duration / 4));
    return out;
}

Buffer Noise(const NoiseParams& params) {
    size_t n = Samples(params.duration);
    Buffer out(n);
    Rng rng(params.seed);
    for (auto& v : out) v = rng.Bipolar();
    if (params.highpass > 0) Biquad::HighPass(params.highpass).Apply(out);
    if (params.lowpass > 0) Biquad::LowPass(params.lowpass).Apply(out);
    if (params.band > 0) {
        Biquad::BandPass(params.band, params.q).Apply(out);
        // A narrower band lets less noise through, so the level is raised with q, up to a limit: q
        // = 4 gives 3, and from about 7.1 on it stays at 4.
        Gain(out, static_cast<float>(std::min(4.0, std::sqrt(params.q) * 1.5)));
    }
    // The envelope comes after the filters so that their ringing cannot blur its attack and
    // release.
    for (size_t i = 0; i < n; ++i) {
        out[i] *= params.gain * EnvAt(params.env, static_cast<double>(i) / RATE, params.duration);
    }
    return out;
}

Biquad Biquad::LowPass(double hz, double q) {
    // The cap keeps w below pi, where alpha would reach zero and then turn negative, making the
    // filter unstable.
    hz = std::min(hz, RATE * 0.45);
    double w = 2 * PI * hz / RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighPass(double hz, double q) {
    hz = std::min(hz, RATE * 0.45);
    double w = 2 * PI * hz / RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::BandPass(double hz, double q) {
    hz = std::min(hz, RATE * 0.45);
    double w = 2 * PI * hz / RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::Apply(Buffer& buffer) {
    for (auto& v : buffer) v = Run(v);
}

void Biquad::ApplyPeriodic(Buffer& buffer) {
    // The first pass discards its output and leaves the buffer as it was; it only brings the
    // filter to the state it has at the loop's end, so the second pass joins end to start without
    // a jump.
    for (float v : buffer) Run(v);
    Apply(buffer);
}

Buffer SweptNoise(double duration, uint64_t seed, double f0, double f1, double q, const Env& env,
                  float gain) {
    size_t n = Samples(duration);
    Buffer out(n);
    Rng rng(seed);
    Biquad filter = Biquad::BandPass(f0, q);
    constexpr size_t BLOCK = 64;
    float norm = static_cast<float>(std::min(4.0, std::sqrt(q) * 1.5));
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        // Retuning once per block limits the pow, sin and cos calls to one sample in 64. Both f0
        // and f1 must be above zero for the geometric sweep.
        if (i % BLOCK == 0) {
            filter.Retune(Biquad::BandPass(f0 * std::pow(f1 / f0, t / duration), q));
        }
        out[i] = gain * norm * EnvAt(env, t, duration) * filter.Run(rng.Bipolar());
    }
    return out;
}

void Mix(Buffer& dst, const Buffer& src, double at, float gain) {
    size_t start = Samples(at);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

void MixWrap(Buffer& dst, const Buffer& src, size_t at, float gain) {
    if (dst.empty()) return;
    size_t n = dst.size();
    // What runs past the end continues at the start: 20 samples at 90 in a loop of 100 fill 90 to
    // 99, then 0 to 9.
    for (size_t i = 0; i < src.size(); ++i) dst[(at + i) % n] += gain * src[i];
}

void LoopTremolo(Buffer& loop, int cycles, float depth, double phase) {
    double n = static_cast<double>(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) {
        // A whole number of cycles makes the modulation meet itself at the loop point.
        loop[i] *= 1.0f + depth * static_cast<float>(std::sin(2 * PI * (cycles * i / n + phase)));
    }
}

void Echo(Buffer& buffer, double delay, float feedback, int repeats, bool wrap) {
    // Repeats are taken from a copy, since the buffer changes, and may grow, while they are added.
    // Feedback 0.5 gives levels 0.5, 0.25, 0.125.
    Buffer dry = buffer;
    float g = feedback;
    for (int r = 1; r <= repeats; ++r, g *= feedback) {
        if (wrap) {
            MixWrap(buffer, dry, Samples(delay * r), g);
        } else {
            Mix(buffer, dry, delay * r, g);
        }
    }
}

void Gain(Buffer& buffer, float gain) {
    for (auto& v : buffer) v *= gain;
}

void FadeEdges(Buffer& buffer, double in_seconds, double out_seconds) {
    size_t n = buffer.size();
    size_t in = std::min(n, Samples(in_seconds)), out = std::min(n, Samples(out_seconds));
    // The outermost samples become exactly zero. A zero-length fade skips its loop, so there is no
    // division by zero.
    for (size_t i = 0; i < in; ++i) buffer[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) buffer[n - 1 - i] *= static_cast<float>(i) / out;
}

void Normalize(Buffer& buffer, float peak) {
    float m = 0;
    for (float v : buffer) m = std::max(m, std::fabs(v));
    // Near silence is left alone, which avoids dividing by zero or blowing up rounding noise.
    if (m > 1e-6f) Gain(buffer, peak / m);
}

void SoftClip(Buffer& buffer) {
    for (auto& v : buffer) v = std::tanh(v);
}

}  // namespace synth
