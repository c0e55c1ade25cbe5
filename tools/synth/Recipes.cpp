// Recipes: one function per sound file. Effects are short and built from a few gestures (clicks,
// blips, chimes, struck metal, filtered noise, creaks, rustles); ambience loops are periodic
// filtered noise with events mixed in circularly; music loops are a whole number of bars
// rendered circularly, so note tails wrap into the start and the loop has no seam.
#include "Recipes.h"

#include <algorithm>
#include <functional>
#include <map>

namespace synth {

namespace {

// ---------------------------------------------------------------- gestures of the effects

Buffer Blip(double f, double dur, double tau, Wave wave = Wave::Sine, float gain = 1.0f) {
    // The release is 10 ms, or a third of the sound when that is shorter, which starts to matter
    // below 30 ms: a 15 ms blip would get 5 ms, so the fade does not swallow the whole sound.
    return Tone({.f0 = f,
                 .duration = dur,
                 .wave = wave,
                 .env = {.attack = 0.001, .tau = tau, .release = std::min(0.01, dur / 3)},
                 .gain = gain});
}

// Passing 0 as `f1` means a steady tone, as in ToneParams, and a `tau` of 0 holds the level
// between attack and release.
Buffer Glide(double f0, double f1, double dur, Wave wave, float gain, double attack = 0.005,
             double release = 0.03, double tau = 0) {
    return Tone({.f0 = f0,
                 .f1 = f1,
                 .duration = dur,
                 .wave = wave,
                 .env = {.attack = attack, .tau = tau, .release = release},
                 .gain = gain});
}

// Leaves `band` at 0, so the two cutoffs shape the noise, and a cutoff of 0 switches that filter
// off. A `tau` of 0 gives a steady hiss instead of a decaying burst.
Buffer Hiss(double dur, uint64_t seed, double lowpass, double highpass, double tau, float gain,
            double attack = 0.002, double release = 0.02) {
    return Noise({.duration = dur,
                  .seed = seed,
                  .lowpass = lowpass,
                  .highpass = highpass,
                  .env = {.attack = attack, .tau = tau, .release = release},
                  .gain = gain});
}

// The band-pass counterpart of Hiss: both cutoffs stay at 0, so `centre` and `q` alone decide the
// colour.
Buffer Band(double dur, uint64_t seed, double centre, double q, double tau, float gain,
            double attack = 0.002, double release = 0.02) {
    return Noise({.duration = dur,
                  .seed = seed,
                  .band = centre,
                  .q = q,
                  .env = {.attack = attack, .tau = tau, .release = release},
                  .gain = gain});
}

Buffer Click(uint64_t seed, float gain = 1.0f, double bright = 3000) {
    // Twelve milliseconds of noise with a 2 ms decay. `bright` is the high-pass cutoff, so a lower
    // value lets more low noise through and sounds duller.
    return Hiss(0.012, seed, 0, bright, 0.002, gain, 0.0005, 0.002);
}

// A knock on something solid: a low tone with a falling pitch and a dull click.
Buffer Thud(double f, double dur, uint64_t seed, float gain = 1.0f) {
    // The pitch starts 1.6 times above `f` and falls to it, so Thud(150, 0.3, s) drops from 240 to
    // 150 Hz. With tau at a quarter of the length, the tone has decayed to about 2% by its end.
    Buffer out = Glide(f * 1.6, f, dur, Wave::Sine, gain, 0.001, 0.02, dur / 4);
    // This layer lasts 30 ms whatever `dur` is, and Mix grows its target, so a thud shorter than
    // that would come out 30 ms long.
    Mix(out, Hiss(0.03, seed, 1200, 0, 0.008, gain * 0.6, 0.0005, 0.005), 0);
    return out;
}

Buffer Chime(double f, double dur, float gain = 1.0f) {
    // Decay scales with length, tau being a third of it, so a longer chime also rings more slowly
    // instead of just gaining a silent tail.
    return Bell(f, dur, {1.0, 2.0, 3.01, 4.2, 5.43}, dur / 3, gain);
}

// A free metal bar: strongly inharmonic partials.
Buffer Metal(double f, double dur, float gain = 1.0f) {
    return Bell(f, dur, {1.0, 2.756, 5.404, 8.933, 13.34}, dur / 3, gain);
}

// Notes one after another (arpeggios and jingles).
Buffer Arp(const std::vector<double>& midis, double step, double each,
           const std::function<Buffer(double, double)>& voice, float gain = 1.0f) {
    // Starts empty and lets Mix extend it, so the length is that of the last note's end: four
    // notes with step 0.09 and length 0.6 give 0.27 + 0.6 = 0.87 s. A step shorter than the note
    // makes notes overlap; a longer one leaves gaps. An empty list gives an empty buffer.
    Buffer out;
    for (size_t i = 0; i < midis.size(); ++i)
        Mix(out, voice(MidiHz(midis[i]), each), step * i, gain);
    return out;
}

// Adapters with exactly the (hz, dur) signature that Arp calls: a std::function cannot use the
// default arguments of Chime or Blip, so the remaining parameters are fixed here.
Buffer ChimeVoice(double hz, double dur) {
    return Chime(hz, dur, 0.8f);
}
Buffer BlipVoice(double hz, double dur) {
    return Blip(hz, dur, dur / 3, Wave::Triangle, 0.8f);
}

// A creak: a train of tiny clicks whose rate glides, shaped by two resonances (doors, hinges).
Buffer Creak(double dur, double rate0, double rate1, double body, uint64_t seed,
             float gain = 1.0f) {
    // An accumulator adds the current rate divided by RATE per sample and emits a one-sample click
    // whenever it passes 1. The first click therefore comes about 1/rate0 seconds in, not at the
    // start. Creak(0.8, 18, 45, ...) gives roughly 23 clicks, the first after about 55 ms.
    size_t n = Samples(dur);
    Buffer train(n);
    Rng rng(seed);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        // The glide is geometric, so both rates must be positive: from 18 to 45 clicks a second,
        // the halfway rate is about 28.5 and not 31.5. The random factor stays between 0.85 and
        // 1.15.
        double rate = rate0 * std::pow(rate1 / rate0, t / dur) * (1 + 0.15 * rng.Bipolar());
        phase += rate / RATE;
        if (phase >= 1) {
            // Subtracting 1 instead of resetting to 0 keeps the fraction left over, so the
            // rounding of click times to samples does not build up into a slower rate.
            phase -= 1;
            train[i] = 1.0f;
        }
    }
    // Apply filters in place, so the click train is copied for each resonance. The two run in
    // parallel on the same clicks; chaining them would leave little, since their centres lie a
    // factor of 2.7 apart.
    Buffer a = train, b = train;
    Biquad::BandPass(body, 6).Apply(a);
    Biquad::BandPass(body * 2.7, 4).Apply(b);
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / RATE;
        // The envelope comes after the filters so that it also shapes their ringing, which would
        // otherwise be cut off abruptly at `dur`.
        out[i] = (a[i] * 3 + b[i] * 2) * EnvAt({.attack = 0.04, .release = 0.08}, t, dur);
    }
    // The weights 3 and 2 above set just the balance of the resonances; the level is settled here,
    // so `gain` acts as the peak of the creak rather than as a factor.
    Normalize(out, gain);
    return out;
}

// A rustle: short band-noise grains at seeded random times (paper, cloth, leaves, wiping).
Buffer Rustle(double dur, uint64_t seed, int grains, double grain, double centre, double q,
              float gain = 1.0f) {
    // Reserves the nominal length up front, so the result lasts at least `dur` even when the
    // random grains leave the end empty.
    Buffer out(Samples(dur));
    Rng rng(seed);
    for (int g = 0; g < grains; ++g) {
        // The lower bound of 0 covers a grain longer than the whole rustle, which would otherwise
        // produce a negative start time.
        double at = rng.Range(0, std::max(0.0, dur - grain));
        // A grain can be half as long again as `grain`, while its start allows for one nominal
        // length, so the result may overrun `dur` by up to half a grain: 0.5 s with 0.05 s grains
        // can reach 0.525 s.
        double len = grain * rng.Range(0.5, 1.5);
        Mix(out,
            Band(len, rng.Next(), centre * rng.Range(0.7, 1.4), q, len / 3,
                 static_cast<float>(rng.Range(0.4, 1.0)), 0.004, len / 3),
            at);
    }
    // How high the sum gets depends on how many grains happen to overlap, so the peak is set once
    // they are all in.
    Normalize(out, gain);
    return out;
}

// Evenly spaced clicks with a resonance (ratchets, gears, key clicks).
Buffer Ratchet(double dur, int clicks, double body, uint64_t seed, float gain = 1.0f) {
    Buffer out(Samples(dur));
    Rng rng(seed);
    for (int c = 0; c < clicks; ++c) {
        // The centre shifts by up to 10% either way and the noise seed changes per click, so the
        // ticks do not sound like one sample repeated.
        Buffer k =
            Band(0.02, rng.Next(), body * rng.Range(0.9, 1.1), 8, 0.005, 1.0f, 0.0005, 0.004);
        // Spacing is dur / clicks, which puts the last click one step before the end: 10 clicks in
        // 0.8 s fall 80 ms apart, the last at 0.72 s. `dur` comes first in the product, so the
        // division is done in floating point.
        Mix(out, k, dur * c / clicks);
    }
    Normalize(out, gain);
    return out;
}

// The order matters: filtering changes the peak, so it precedes Normalize, and the fades go last
// because they bring the edges down without raising the peak again. Since the peak is set here,
// gains inside an effect recipe matter as the balance between its layers, not as its final
// loudness.
Buffer Finish(Buffer b, float peak = 0.9f) {
    Biquad::HighPass(25).Apply(b);  // no DC offset (plucks start from seeded noise)
    Normalize(b, peak);
    FadeEdges(b, 0.001, 0.005);
    return b;
}

using Recipe = std::function<Buffer(uint64_t)>;

// ---------------------------------------------------------------- effects

const std::map<std::string, Recipe>& Effects() {
    // Built on the first call and kept for the life of the program. Lookups rely on getting the
    // same map back each time, since they compare an iterator from one call with end() from
    // another. The argument handed to a recipe is its seed; recipes that take noise layers add
    // small offsets to it (s, s + 1, s + 2) so that the layers do not repeat the same noise.
    static const std::map<std::string, Recipe> table = {
        // User interface.
        {"btn", [](uint64_t) { return Blip(1200, 0.06, 0.02, Wave::Triangle); }},
        {"botan",
         [](uint64_t s) {
             Buffer b = Blip(1000, 0.05, 0.015, Wave::Triangle);
             Mix(b, Click(s, 0.4f), 0);
             return b;
         }},
        {"btn_tap",
         [](uint64_t s) {
             Buffer b = Blip(880, 0.05, 0.012);
             Mix(b, Click(s, 0.3f, 5000), 0);
             return b;
         }},
        {"btn_item", [](uint64_t) { return Glide(700, 1100, 0.08, Wave::Sine, 1, 0.002, 0.03); }},
        {"btn_cancel",
         [](uint64_t) {
             // Two falling notes: MIDI 76 is about 659 Hz and 69 is 440 Hz. The second starts 70
             // ms in, while the first, 100 ms long, is still fading.
             return Arp({76, 69}, 0.07, 0.1, BlipVoice);
         }},
        {"btn_close",
         [](uint64_t) { return Glide(800, 380, 0.14, Wave::Triangle, 1, 0.002, 0.05); }},
        {"btn_clear",
         [](uint64_t) {
             // The second chime is seven semitones, a fifth, above the first and enters 50 ms
             // later, so the two ring together for most of the 0.95 s.
             Buffer b = Chime(MidiHz(84), 0.9);
             Mix(b, Chime(MidiHz(91), 0.9), 0.05, 0.7f);
             return b;
         }},
        {"btn_hint",
         [](uint64_t) {
             return Arp({81, 86, 90}, 0.07, 0.3, ChimeVoice);
         }},
        {"btn_menu",
         [](uint64_t s) {
             Buffer b = SweptNoise(0.3, s, 600, 3000, 2, {.attack = 0.05, .release = 0.15}, 0.5f);
             Mix(b, Blip(MidiHz(79), 0.25, 0.08, Wave::Triangle, 0.7f), 0.05);
             return b;
         }},
        {"btn_move_long",
         [](uint64_t s) {
             Buffer b = SweptNoise(0.6, s, 300, 1400, 1.5, {.attack = 0.2, .release = 0.35}, 0.8f);
             // The thuds differ slightly in pitch, level and seed so that they read as two steps
             // rather than one repeated sound.
             Mix(b, Thud(90, 0.15, s + 1, 0.4f), 0.1);
             Mix(b, Thud(85, 0.15, s + 2, 0.35f), 0.38);
             return b;
         }},
        {"btn_start",
         [](uint64_t) {
             // Notes start 90 ms apart but ring for 600 ms, so the rising run piles up into a
             // chord.
             return Arp({72, 76, 79, 84}, 0.09, 0.6, ChimeVoice);
         }},
        {"btn_title",
         [](uint64_t) {
             return Arp({79, 72}, 0.12, 0.5, ChimeVoice);
         }},
        {"upscreen",
         [](uint64_t s) {
             Buffer b =
                 SweptNoise(0.22, s, 800, 4000, 2.5, {.attack = 0.02, .release = 0.12}, 0.5f);
             Mix(b, Glide(500, 900, 0.18, Wave::Sine, 0.6f, 0.01, 0.08), 0.02);
             return b;
         }},
        {"item_get",
         [](uint64_t) {
             return Arp({88, 92, 95, 100}, 0.08, 0.5, ChimeVoice);
         }},
        {"stage_clear",
         [](uint64_t) {
             // The run places notes at 0, 0.15, 0.30 and 0.45 s, so the held chord at 0.6 s lands
             // exactly where a fifth note would. The chord then lasts until 2.2 s. Changing the
             // step means moving that 0.6 as well, here and for the chime.
             Buffer b = Arp({72, 76, 79, 84}, 0.15, 0.5, BlipVoice, 0.8f);
             for (double m : {72.0, 76.0, 79.0, 84.0}) {
                 Mix(b,
                     Tone({.f0 = MidiHz(m),
                           .duration = 1.6,
                           .wave = Wave::Triangle,
                           .env = {.attack = 0.02, .tau = 0.8, .release = 0.3},
                           .gain = 0.35f,
                           .vibrato_hz = 5,
                           .vibrato_semitones = 0.1}),
                     0.6);
             }
             Mix(b, Chime(MidiHz(96), 1.5, 0.5f), 0.6);
             return b;
         }},
        {"input_01", [](uint64_t) { return Blip(1050, 0.08, 0.03, Wave::Square, 0.7f); }},
        {"input_03", [](uint64_t s) { return Ratchet(0.06, 2, 2400, s); }},
        {"input_04", [](uint64_t) { return Blip(1500, 0.07, 0.04, Wave::Triangle); }},
        {"sign_01",
         [](uint64_t) {
             // The step of 0.18 s is longer than the 0.12 s note, which leaves 60 ms of silence
             // and makes two separate beeps out of one pitch.
             return Arp({81, 81}, 0.18, 0.12, BlipVoice);
         }},
        {"sign_02",
         [](uint64_t) {
             return Arp({76, 81, 88}, 0.12, 0.6, ChimeVoice);
         }},

        // Locks, doors, drawers and boxes.
        {"unlock_01",
         [](uint64_t s) {
             // The two clicks start at 0 and 40 ms and last 20 ms each, so the bolt's thud and
             // ring at 90 ms follow clear of them.
             Buffer b = Ratchet(0.08, 2, 1800, s, 0.7f);
             Mix(b, Thud(180, 0.18, s + 1, 0.8f), 0.09);
             Mix(b, Metal(1400, 0.25, 0.3f), 0.09);
             return b;
         }},
        {"unlock_02",
         [](uint64_t s) {
             // The second blip ends at 0.1 + 0.15 = 0.25 s, which is when the click and thud come
             // in.
             Buffer b = Arp({84, 91}, 0.1, 0.15, BlipVoice, 0.8f);
             Mix(b, Click(s, 0.6f), 0.25);
             Mix(b, Thud(220, 0.12, s + 1, 0.5f), 0.25);
             return b;
         }},
        {"open", [](uint64_t s) { return Creak(0.8, 18, 45, 700, s); }},
        {"open_01",
         [](uint64_t s) {
             Buffer b = Creak(0.45, 25, 55, 900, s, 0.8f);
             // At 0.4 s the creak is inside its own 80 ms release, so the thud takes over from it
             // without a gap.
             Mix(b, Thud(140, 0.12, s + 1, 0.5f), 0.4);
             return b;
         }},
        {"open_02",
         // A wicker lid on its leather hinges: a short creak of cane with a rustle.
         [](uint64_t s) {
             Buffer b = Creak(0.3, 35, 70, 1300, s, 0.6f);
             Mix(b, Rustle(0.3, s + 1, 10, 0.04, 2500, 2, 0.5f), 0.02);
             return b;
         }},
        {"open_03",
         [](uint64_t s) {
             Buffer b = Glide(300, 700, 0.06, Wave::Sine, 0.7f, 0.001, 0.02);
             Mix(b, Thud(160, 0.2, s, 0.8f), 0.04);
             return b;
         }},
        {"open_04",
         [](uint64_t s) {
             Buffer b = Band(0.03, s, 3500, 4, 0.008, 1.0f);
             Mix(b, Band(0.03, s + 1, 2800, 4, 0.008, 0.9f), 0.12);
             return b;
         }},
        {"open_05",
         [](uint64_t s) {
             Buffer b = Creak(0.6, 14, 30, 450, s, 0.7f);
             // Ring and thud share one start time so that they fuse into a single heavy impact,
             // placed in the creak's closing fade.
             Mix(b, Metal(320, 0.8, 0.8f), 0.55);
             Mix(b, Thud(90, 0.3, s + 1, 0.7f), 0.55);
             return b;
         }},
        {"open_06",
         [](uint64_t s) {
             Buffer b = Thud(200, 0.25, s, 0.9f);
             Mix(b, Band(0.08, s + 1, 1200, 3, 0.03, 0.4f), 0.0);
             return b;
         }},
        {"open_07",
         [](uint64_t s) {
             Buffer b = Metal(1800, 0.15, 0.6f);
             Mix(b, Metal(2100, 0.15, 0.5f), 0.1);
             Mix(b, Ratchet(0.1, 2, 3000, s, 0.5f), 0.0);
             return b;
         }},
        {"open_08",
         [](uint64_t s) {
             Buffer b = SweptNoise(0.35, s, 500, 900, 3, {.attack = 0.05, .release = 0.1}, 0.6f);
             Mix(b, Thud(160, 0.12, s + 1, 0.6f), 0.32);
             return b;
         }},
        {"drawer_01",
         [](uint64_t s) {
             // The ratchet's nine ticks fall about 39 ms apart during the slide, and the stop
             // thuds at 0.4 s, just as the sliding noise ends.
             Buffer b = SweptNoise(0.4, s, 350, 700, 2.5, {.attack = 0.06, .release = 0.1}, 0.7f);
             Mix(b, Ratchet(0.35, 9, 1500, s + 1, 0.25f), 0.02);
             Mix(b, Thud(130, 0.15, s + 2, 0.7f), 0.4);
             return b;
         }},

        // Tools and actions.
        {"beam_01",
         [](uint64_t) {
             Buffer b = Tone({.f0 = 2200,
                              .f1 = 180,
                              .duration = 0.8,
                              .wave = Wave::Saw,
                              .env = {.attack = 0.01, .tau = 0.5, .release = 0.1},
                              .vibrato_hz = 30,
                              .vibrato_semitones = 1.0});
             // Takes the edge off the saw's upper harmonics after the tone is rendered, so the
             // whole downward sweep passes through one fixed cutoff.
             Biquad::LowPass(4000).Apply(b);
             return b;
         }},
        // A clockwork bird's wing snapping off: the crack at its joint, the spring's twang as it
        // jerks loose, and the wing clattering down on the bench.
        {"break_01",
         [](uint64_t s) {
             Buffer b = Click(s, 1.0f, 5200);
             Mix(b, Band(0.05, s + 1, 3200, 2, 0.012, 0.9f), 0.0);
             // The twang starts at 20 ms and lasts to 0.57 s, so the clatter at 0.3, 0.4 and 0.47
             // s falls within it and the mix ends with the spring.
             Mix(b,
                 Tone({.f0 = 620,
                       .f1 = 300,
                       .duration = 0.55,
                       .wave = Wave::Triangle,
                       .env = {.attack = 0.004, .tau = 0.18, .release = 0.05},
                       .gain = 0.5f,
                       .vibrato_hz = 23,
                       .vibrato_semitones = 1.2}),
                 0.02);
             Mix(b, Metal(1900, 0.18, 0.45f), 0.3);
             Mix(b, Metal(2300, 0.12, 0.3f), 0.4);
             Mix(b, Click(s + 2, 0.4f, 2500), 0.47);
             return b;
         }},
        {"break_03",
         [](uint64_t s) {
             Buffer b = Hiss(1.4, s, 600, 0, 0.4, 1.0f);
             Mix(b, Hiss(0.25, s + 1, 5000, 800, 0.05, 0.8f), 0);
             Mix(b, Thud(60, 0.8, s + 2, 1.0f), 0);
             Mix(b, Rustle(0.9, s + 3, 20, 0.03, 1500, 2, 0.5f), 0.15);
             return b;
         }},
        {"crash_01",
         [](uint64_t s) {
             Buffer b = Hiss(1.5, s, 2500, 0, 0.45, 1.0f);
             Mix(b, Thud(55, 1.0, s + 1, 1.0f), 0);
             Mix(b, Thud(70, 0.5, s + 2, 0.7f), 0.25);
             Mix(b, Metal(500, 1.0, 0.4f), 0.05);
             return b;
         }},
        {"change_01",
         [](uint64_t s) {
             Buffer b = SweptNoise(0.5, s, 400, 5000, 3, {.attack = 0.1, .release = 0.25}, 0.7f);
             // Noise and tone have the same length, attack and release, so they swell and fade as
             // a single gesture.
             Mix(b, Glide(400, 1600, 0.5, Wave::Triangle, 0.3f, 0.1, 0.25), 0);
             return b;
         }},
        {"charge_01",
         [](uint64_t) {
             // With no tau the level holds until the last 100 ms, so the tension comes from the
             // pitch climbing from 180 to 1300 Hz rather than from loudness.
             Buffer b = Tone({.f0 = 180,
                              .f1 = 1300,
                              .duration = 1.2,
                              .wave = Wave::Square,
                              .env = {.attack = 0.05, .release = 0.1},
                              .vibrato_hz = 12,
                              .vibrato_semitones = 0.3});
             Biquad::LowPass(2500).Apply(b);
             return b;
         }},
        {"clean_01",
         [](uint64_t s) {
             // An empty buffer is enough, since Mix grows it. The strokes start at 0, 0.26 and
             // 0.52 s and last 0.22 s, which leaves 40 ms of silence between wipes.
             Buffer b;
             for (int i = 0; i < 3; ++i) {
                 Mix(b, SweptNoise(0.22, s + i, 1500, 3500, 1.5, {.attack = 0.06, .release = 0.1}),
                     0.26 * i);
             }
             return b;
         }},
        {"cleaner_01",
         [](uint64_t s) {
             Buffer b = Glide(60, 150, 1.5, Wave::Saw, 0.5f, 0.2, 0.2);
             Mix(b, SweptNoise(1.5, s, 700, 1800, 1.2, {.attack = 0.3, .release = 0.2}, 0.6f), 0);
             // Filtering after the mix darkens motor and air noise together; filtering before it
             // would affect the motor alone.
             Biquad::LowPass(3000).Apply(b);
             return b;
         }},
        {"cleaner_02",
         [](uint64_t s) {
             // Runs opposite to cleaner_01: motor and noise both sweep downward, with a quick
             // attack and a long release, as if winding down.
             Buffer b = Glide(150, 50, 1.2, Wave::Saw, 0.5f, 0.01, 0.4);
             Mix(b, SweptNoise(1.2, s, 1800, 500, 1.2, {.attack = 0.01, .release = 0.5}, 0.6f), 0);
             Biquad::LowPass(3000).Apply(b);
             return b;
         }},
        {"conect_01",
         [](uint64_t s) {
             Buffer b = Click(s, 1.0f);
             Mix(b, Thud(300, 0.08, s + 1, 0.6f), 0);
             // Tone and hiss are combined in a buffer of their own, so that one offset, 60 ms
             // after the click, places them both.
             Buffer buzz = Tone({.f0 = 120,
                                 .duration = 0.35,
                                 .wave = Wave::Square,
                                 .env = {.attack = 0.01, .tau = 0.15, .release = 0.05},
                                 .gain = 0.4f});
             Mix(buzz, Hiss(0.35, s + 2, 0, 3000, 0.1, 0.25f), 0);
             Mix(b, buzz, 0.06);
             return b;
         }},
        {"ctrl_01",
         [](uint64_t s) {
             Buffer b = Click(s, 1.0f, 2000);
             Mix(b,
                 Tone({.f0 = 240,
                       .duration = 0.35,
                       .wave = Wave::Triangle,
                       .env = {.attack = 0.03, .release = 0.15},
                       .gain = 0.4f}),
                 0.02);
             return b;
         }},
        {"cut_01",
         // Pliers through wire: the squeeze, the snip, and the cut ends springing loose.
         [](uint64_t s) {
             // The squeeze ends at 0.18 s and the snip comes at 0.2 s; that short silence keeps
             // the cut distinct. Snip noise and metal ring share the same start and are heard as
             // one event.
             Buffer b = Creak(0.18, 30, 50, 1800, s, 0.35f);
             Mix(b, Hiss(0.05, s + 1, 0, 4500, 0.012, 1.0f), 0.2);
             Mix(b, Metal(3200, 0.12, 0.45f), 0.2);
             Mix(b, Glide(1400, 500, 0.35, Wave::Triangle, 0.35f, 0.002, 0.1, 0.12), 0.24);
             Mix(b, Rustle(0.3, s + 2, 6, 0.02, 2600, 2, 0.3f), 0.3);
             return b;
         }},
        {"drop_01_a",
         [](uint64_t s) {
             // A damping of 0.99 replaces the default 0.996 for a shorter, drier pluck. The `_b`
             // variant repeats this recipe three semitones lower with a slightly lower thud.
             Buffer b = Pluck(MidiHz(86), 0.3, s, 0.99f);
             Mix(b, Thud(180, 0.15, s + 1, 0.6f), 0.0);
             return b;
         }},
        {"drop_01_b",
         [](uint64_t s) {
             Buffer b = Pluck(MidiHz(83), 0.3, s, 0.99f);
             Mix(b, Thud(160, 0.15, s + 1, 0.6f), 0.0);
             return b;
         }},
        {"fire_01",
         [](uint64_t s) {
             Buffer b = SweptNoise(2.0, s, 300, 900, 0.8, {.attack = 0.3, .release = 0.8}, 0.6f);
             // Crackles start between 0.1 and 1.7 s and last 12 ms, so they stay inside the 2 s of
             // the flame noise and do not lengthen the sound.
             Rng rng(s);
             for (int i = 0; i < 30; ++i) {
                 Mix(b, Click(rng.Next(), static_cast<float>(rng.Range(0.2, 0.7)), 1500),
                     rng.Range(0.1, 1.7));
             }
             return b;
         }},
        {"gasa_01_a", [](uint64_t s) { return Rustle(0.5, s, 18, 0.05, 2800, 1.5); }},
        {"gasa_01_b", [](uint64_t s) { return Rustle(0.45, s, 16, 0.05, 3200, 1.5); }},
        {"gasa_02",
         // The fruit tearing free through the leaves and landing with a soft plop in the mud.
         [](uint64_t s) {
             Buffer b = Rustle(0.55, s, 20, 0.06, 2200, 1.5, 0.8f);
             // With 0.06 s grains the rustle can run on to 0.58 s, so a landing at 0.6 s comes
             // after the last leaf.
             Mix(b, Thud(95, 0.25, s + 1, 0.8f), 0.6);
             Mix(b, Band(0.12, s + 2, 500, 2, 0.04, 0.35f), 0.62);
             return b;
         }},
        {"gear_01",
         [](uint64_t s) {
             Buffer b = Ratchet(0.8, 10, 1600, s, 0.8f);
             Mix(b,
                 Tone({.f0 = 70,
                       .duration = 0.8,
                       .wave = Wave::Saw,
                       .env = {.attack = 0.1, .release = 0.2},
                       .gain = 0.25f}),
                 0);
             return b;
         }},
        {"hammer_01", [](uint64_t s) { return Thud(150, 0.3, s); }},
        {"hammer_02",
         // A nail tapped home in the arm's metal hinge: three light strikes, the last one
         // settling it.
         [](uint64_t s) {
             Buffer b;
             // Start times and gains are parallel arrays indexed by strike, so they must keep the
             // same length as the loop count. The pitch climbs 40 Hz per strike (650, 690, 730),
             // and the 0.45 s rings overlap because the strikes lie closer together than that.
             const double at[] = {0, 0.38, 0.7};
             const float gain[] = {0.6f, 0.7f, 0.9f};
             for (int i = 0; i < 3; ++i) {
                 Mix(b, Metal(650 + 40 * i, 0.45, gain[i]), at[i]);
                 Mix(b, Click(s + i, 0.5f * gain[i]), at[i]);
             }
             return b;
         }},
        {"hammer_03",
         [](uint64_t s) {
             Buffer b = Metal(900, 1.1, 1.0f);
             Mix(b, Metal(1210, 0.8, 0.5f), 0);
             Mix(b, Thud(110, 0.2, s, 0.6f), 0);
             return b;
         }},
        {"hungry_01",
         [](uint64_t s) {
             // The wobble of 2.5 semitones nine times a second makes the gurgle. The band-pass
             // that follows is applied before the rustle is mixed in, so it shapes the growl
             // alone.
             Buffer b = Tone({.f0 = 95,
                              .f1 = 70,
                              .duration = 1.0,
                              .wave = Wave::Saw,
                              .env = {.attack = 0.1, .release = 0.3},
                              .vibrato_hz = 9,
                              .vibrato_semitones = 2.5});
             Biquad::BandPass(300, 1.5).Apply(b);
             Mix(b, Rustle(1.0, s, 8, 0.08, 400, 2, 0.3f), 0);
             return b;
         }},
        {"knife_01",
         // Whittling: three strokes of the blade along the wood, each a dull scrape that ends
         // as a chip comes away.
         [](uint64_t s) {
             Buffer b;
             for (int i = 0; i < 3; ++i) {
                 Mix(b,
                     SweptNoise(0.2, s + i, 900, 2200 + 300 * i, 2.5,
                                {.attack = 0.04, .release = 0.06}, 0.7f),
                     0.3 * i);
                 // The chip comes 10 ms before its 0.2 s stroke ends. Its seeds start at s + 10,
                 // clear of the strokes' s to s + 2, so adding a few strokes would not make the
                 // two share noise.
                 Mix(b, Thud(420, 0.06, s + 10 + i, 0.35f), 0.3 * i + 0.19);
             }
             return b;
         }},
        {"lever_01",
         [](uint64_t s) {
             Buffer b = Creak(0.2, 40, 60, 1100, s, 0.5f);
             Mix(b, Metal(700, 0.3, 0.5f), 0.18);
             Mix(b, Thud(120, 0.2, s + 1, 0.8f), 0.18);
             return b;
         }},
        {"metal_put",
         [](uint64_t s) {
             Buffer b = Metal(520, 0.5, 0.8f);
             Mix(b, Thud(140, 0.15, s, 0.6f), 0);
             Mix(b, Metal(560, 0.3, 0.4f), 0.09);
             return b;
         }},
        {"noise_01",
         [](uint64_t s) {
             // Hiss and hum have matching length, attack and release, and neither decays in
             // between, so the interference starts and stops as a block.
             Buffer b = Hiss(1.0, s, 8000, 200, 0, 0.8f, 0.005, 0.05);
             Buffer hum = Tone({.f0 = 60,
                                .duration = 1.0,
                                .wave = Wave::Square,
                                .env = {.attack = 0.005, .release = 0.05},
                                .gain = 0.3f});
             Mix(b, hum, 0);
             return b;
         }},
        {"paper_01", [](uint64_t s) { return Rustle(0.5, s, 20, 0.035, 4000, 1.2); }},
        {"pen_01",
         // A pencil sketching for the two seconds she draws: quick strokes of uneven length,
         // scratchier on the downstrokes, with short pauses between groups.
         [](uint64_t s) {
             Buffer b;
             Rng rng(s);
             double at = 0;
             for (int i = 0; i < 11; ++i) {
                 // Drawn into a variable because both the stroke itself and the position of the
                 // next one depend on it.
                 double len = rng.Range(0.07, 0.16);
                 Mix(b,
                     SweptNoise(len, rng.Next(), 2300, 3600 + 700 * (i % 2), 3,
                                {.attack = 0.015, .release = len / 3},
                                static_cast<float>(rng.Range(0.5, 0.85))),
                     at);
                 // `at` is a running cursor: stroke length plus pause. The pause is 0.18 s after
                 // strokes 3 and 7, counting from 0, and 20 to 60 ms otherwise, which averages out
                 // to a little under two seconds in total.
                 at += len + ((i % 4 == 3) ? 0.18 : rng.Range(0.02, 0.06));
             }
             return b;
         }},
        {"pickel_01",
         [](uint64_t s) {
             Buffer b = Metal(1500, 0.4, 0.6f);
             Mix(b, Hiss(0.3, s, 3000, 200, 0.06, 0.9f), 0);
             Mix(b, Rustle(0.4, s + 1, 10, 0.02, 1800, 2, 0.4f), 0.03);
             return b;
         }},
        {"pickel_02",
         [](uint64_t s) {
             Buffer b = Metal(1300, 0.5, 0.6f);
             Mix(b, Hiss(0.5, s, 2500, 150, 0.1, 1.0f), 0);
             Mix(b, Thud(80, 0.4, s + 1, 0.7f), 0);
             return b;
         }},
        {"repair_01",
         [](uint64_t s) {
             Buffer b;
             Rng rng(s);
             for (int i = 0; i < 4; ++i) {
                 Mix(b, Metal(rng.Range(600, 1200), 0.3, 0.7f), 0.22 * i);
                 Mix(b, Click(rng.Next(), 0.5f), 0.22 * i);
             }
             // Four blows fall 0.22 s apart, the last at 0.66 s, and the ratchet follows at 0.9 s
             // while that blow's ring is dying away.
             Mix(b, Ratchet(0.3, 5, 2000, s + 9, 0.4f), 0.9);
             return b;
         }},
        {"rub_01",
         [](uint64_t s) {
             Buffer b;
             for (int i = 0; i < 3; ++i) {
                 // Strokes of 0.3 s every 0.28 s overlap by 20 ms, so the rubbing goes on without
                 // a break, unlike the separate wipes of clean_01.
                 Mix(b, SweptNoise(0.3, s + i, 900, 1400, 2, {.attack = 0.1, .release = 0.15}),
                     0.28 * i);
             }
             return b;
         }},
        {"set_01",
         [](uint64_t s) {
             Buffer b = Click(s, 0.8f);
             Mix(b, Thud(260, 0.12, s + 1, 0.8f), 0.03);
             return b;
         }},
        {"set_02",
         [](uint64_t s) {
             Buffer b = Click(s, 0.8f, 4000);
             Mix(b, Arp({88, 95}, 0.07, 0.12, BlipVoice, 0.5f), 0.06);
             return b;
         }},
        {"sharpener_01",
         [](uint64_t s) {
             Buffer b = Hiss(1.0, s, 3000, 400, 0, 0.8f, 0.05, 0.1);
             Buffer grind = Tone({.f0 = 140,
                                  .duration = 1.0,
                                  .wave = Wave::Saw,
                                  .env = {.attack = 0.05, .release = 0.1},
                                  .gain = 0.3f,
                                  .vibrato_hz = 6,
                                  .vibrato_semitones = 1});
             Mix(b, grind, 0);
             // Applied after the mix so that scrape and grind pulse together: 8 cycles over the 1
             // s buffer, with the level swinging between 0.5 and 1.5 times. The cycle count is per
             // buffer, so a longer sound would turn more slowly.
             LoopTremolo(b, 8, 0.5f);
             return b;
         }},
        {"shovel_01",
         [](uint64_t s) {
             Buffer b = Hiss(0.3, s, 1500, 100, 0.08, 1.0f);
             Mix(b, Metal(900, 0.2, 0.3f), 0);
             Mix(b, Rustle(0.4, s + 1, 14, 0.03, 1200, 1.5, 0.6f), 0.2);
             return b;
         }},
        {"steam_01", [](uint64_t s) { return Hiss(2.0, s, 9000, 2500, 0, 0.9f, 0.05, 1.2); }},
        {"trolley_01",
         [](uint64_t s) {
             Buffer b = Hiss(2.0, s, 250, 0, 0, 0.9f, 0.3, 0.5);
             for (int i = 0; i < 8; ++i) {
                 // The rattles start at 0.12 s and repeat every 0.23 s; the eighth ends at 1.85 s,
                 // inside the rolling noise's final fade. Pitch cycles through 1100, 1140 and 1180
                 // Hz.
                 Mix(b, Metal(1100 + 40 * (i % 3), 0.12, 0.35f), 0.12 + 0.23 * i);
             }
             return b;
         }},

        // The ship.
        {"ship_01",
         [](uint64_t s) {
             Buffer b = Tone({.f0 = 55,
                              .f1 = 110,
                              .duration = 2.5,
                              .wave = Wave::Saw,
                              .env = {.attack = 0.6, .release = 0.6},
                              .gain = 0.6f,
                              .vibrato_hz = 3,
                              .vibrato_semitones = 0.2});
             // Comes before the noise is added, so the engine tone is muffled while the noise
             // keeps its own sweep.
             Biquad::LowPass(800).Apply(b);
             Mix(b, SweptNoise(2.5, s, 200, 800, 1, {.attack = 0.8, .release = 0.6}, 0.5f), 0);
             return b;
         }},
        {"ship_02",
         [](uint64_t s) {
             Buffer b = SweptNoise(4.0, s, 150, 3000, 1.2, {.attack = 1.0, .release = 1.5});
             // The hum climbs along with the noise sweep over the same four seconds; ship_04 does
             // the reverse, with both falling.
             Buffer hum = Glide(70, 420, 4.0, Wave::Saw, 0.5f, 0.8, 1.5);
             Biquad::LowPass(1500).Apply(hum);
             Mix(b, hum, 0);
             return b;
         }},
        {"ship_03",
         [](uint64_t s) {
             Buffer b = SweptNoise(3.0, s, 400, 1800, 1.5, {.attack = 1.2, .release = 1.5});
             Buffer hum = Tone({.f0 = 160,
                                .f1 = 110,
                                .duration = 3.0,
                                .wave = Wave::Triangle,
                                .env = {.attack = 1.2, .release = 1.5},
                                .gain = 0.4f});
             Mix(b, hum, 0);
             return b;
         }},
        {"ship_04",
         [](uint64_t s) {
             Buffer b = SweptNoise(3.5, s, 1500, 200, 1.2, {.attack = 0.5, .release = 2.0}, 0.7f);
             Buffer hum = Glide(220, 60, 3.5, Wave::Triangle, 0.5f, 0.5, 2.0);
             Mix(b, hum, 0);
             return b;
         }},

        // The sound manager's own clips (the "se" bundle).
        {"hako_open",
         [](uint64_t s) {
             Buffer b = Creak(0.3, 30, 50, 800, s, 0.6f);
             // Falls at 0.25 s, inside the creak's release from 0.22 to 0.3 s, so the lid stops as
             // the hinge goes quiet.
             Mix(b, Thud(190, 0.2, s + 1, 0.8f), 0.25);
             return b;
         }},
        {"hako_open2", [](uint64_t s) { return Thud(240, 0.15, s); }},
        {"pura_btn",
         [](uint64_t s) {
             Buffer b = Band(0.04, s, 2600, 5, 0.01, 1.0f);
             Mix(b, Blip(1300, 0.05, 0.015, Wave::Triangle, 0.4f), 0);
             return b;
         }},
        {"serif_tap", [](uint64_t) { return Blip(1600, 0.04, 0.012, Wave::Sine, 0.8f); }},
        {"keyboard1",
         [](uint64_t s) {
             Buffer b = Band(0.03, s, 3200, 6, 0.006, 1.0f);
             Mix(b, Thud(400, 0.04, s + 1, 0.4f), 0);
             return b;
         }},
        {"stage10_err",
         [](uint64_t) {
             Buffer b = Blip(196, 0.16, 0.2, Wave::Square, 0.8f);
             // A semitone below the first buzz (196 to 185 Hz), after a gap of 40 ms.
             Mix(b, Blip(185, 0.22, 0.2, Wave::Square, 0.8f), 0.2);
             Biquad::LowPass(2500).Apply(b);
             return b;
         }},
    };
    return table;
}

// ---------------------------------------------------------------- ambience loops

// Periodic noise filtered as a loop: band-pass (or low-pass when q is 0) around `centre`.
Buffer LoopNoise(size_t n, uint64_t seed, double centre, double q, double highpass = 0) {
    // White noise of exactly `n` samples repeats without a seam as it stands, so it is the
    // filtering that has to treat the buffer as circular. That is why ApplyPeriodic is used here
    // and not Apply, which would leave a start-up transient at the loop point.
    Buffer b(n);
    Rng rng(seed);
    for (auto& v : b) v = rng.Bipolar();
    if (highpass > 0) Biquad::HighPass(highpass).ApplyPeriodic(b);
    // With `q` at 0, `centre` serves as the cutoff of a low-pass instead, so LoopNoise(n, s, 500,
    // 0) keeps what lies below about 500 Hz.
    if (q > 0) {
        Biquad::BandPass(centre, q).ApplyPeriodic(b);
    } else {
        Biquad::LowPass(centre).ApplyPeriodic(b);
    }
    // A narrow filter removes far more energy than a wide one. Bringing each layer to the same
    // peak lets callers choose mix gains without regard to the filter.
    Normalize(b, 1.0f);
    return b;
}

// Leaves out the high-pass and edge fades of Finish: a fade would be heard as a dip at each
// repeat, and a filter started from silence would not meet the loop's end.
Buffer FinishLoop(Buffer b, float peak) {
    Normalize(b, peak);
    return b;
}

Buffer Forest(uint64_t s) {
    size_t n = Samples(8.0);
    Buffer wind = LoopNoise(n, s, 500, 0);
    LoopTremolo(wind, 2, 0.5f);
    Buffer leaves = LoopNoise(n, s + 1, 3000, 1.2);
    // Five cycles against the wind's two, with a shifted phase, keep the gusts in leaves and wind
    // from moving in step. Both counts are whole numbers, as the loop needs.
    LoopTremolo(leaves, 5, 0.7f, 0.3);
    Buffer out(n);
    MixWrap(out, wind, 0, 0.5f);
    MixWrap(out, leaves, 0, 0.12f);
    Rng rng(s + 2);
    for (int i = 0; i < 9; ++i) {  // birds: short chirps, some in pairs
        double f = rng.Range(2500, 4200);
        Buffer chirp = Tone({.f0 = f,
                             .f1 = f * rng.Range(1.2, 1.6),
                             .duration = 0.09,
                             .env = {.attack = 0.01, .release = 0.04},
                             .gain = 0.25f});
        // Chirps may begin anywhere in the loop, even close to its end, because MixWrap carries
        // the rest round to the start.
        size_t at = static_cast<size_t>(rng.Range(0, static_cast<double>(n)));
        MixWrap(out, chirp, at);
        // Even-numbered chirps get a softer second call 0.13 s later, 40 ms after the first ends.
        // That start may lie past `n`, so this depends on MixWrap wrapping the position too.
        if (i % 2 == 0) MixWrap(out, chirp, at + Samples(0.13), 0.8f);
    }
    return FinishLoop(out, 0.7f);
}

Buffer Waterfall(uint64_t s) {
    size_t n = Samples(6.0);
    // The 150 Hz high-pass leaves the bottom to the separate `low` layer, so the slow tremolo
    // there is heard as a heave beneath a steady roar.
    Buffer body = LoopNoise(n, s, 2500, 0, 150);
    Buffer low = LoopNoise(n, s + 1, 300, 0);
    LoopTremolo(low, 3, 0.15f);
    Buffer out(n);
    MixWrap(out, body, 0, 0.6f);
    MixWrap(out, low, 0, 0.6f);
    return FinishLoop(out, 0.7f);
}

Buffer River(uint64_t s) {
    size_t n = Samples(8.0);
    Buffer flow = LoopNoise(n, s, 900, 0.8);
    LoopTremolo(flow, 4, 0.3f);
    Buffer out(n);
    MixWrap(out, flow, 0, 0.5f);
    Rng rng(s + 1);
    // Seventy bubbles over 8 s is nearly nine a second, and each slides up to 1.8 times its
    // starting pitch within 40 ms.
    for (int i = 0; i < 70; ++i) {  // babbling: small rising bubbles
        double f = rng.Range(350, 1100);
        Buffer bubble = Tone({.f0 = f,
                              .f1 = f * 1.8,
                              .duration = 0.04,
                              .env = {.attack = 0.005, .release = 0.02},
                              .gain = static_cast<float>(rng.Range(0.05, 0.15))});
        MixWrap(out, bubble, static_cast<size_t>(rng.Range(0, static_cast<double>(n))));
    }
    return FinishLoop(out, 0.7f);
}

Buffer Cave(uint64_t s, double rumble_hz, double drip_midi, int drips, double seconds) {
    size_t n = Samples(seconds);
    Buffer rumble = LoopNoise(n, s, rumble_hz, 0);
    LoopTremolo(rumble, 1, 0.3f);
    Buffer air = LoopNoise(n, s + 1, 700, 2.0);
    LoopTremolo(air, 3, 0.5f, 0.5);
    Buffer out(n);
    MixWrap(out, rumble, 0, 0.6f);
    MixWrap(out, air, 0, 0.08f);
    Rng rng(s + 2);
    // Drips are gathered in a loop-sized buffer of their own so that the echo below acts on them
    // and not on the rumble and air.
    Buffer drops(n);
    for (int i = 0; i < drips; ++i) {
        double f = MidiHz(drip_midi + rng.Range(-3, 5));
        Buffer drip = Tone({.f0 = f,
                            .f1 = f * 1.5,
                            .duration = 0.07,
                            .env = {.attack = 0.002, .tau = 0.03, .release = 0.02},
                            .gain = static_cast<float>(rng.Range(0.15, 0.3))});
        // Divides the loop into `drips` equal slots and places one drip in the middle 80% of each,
        // so they neither bunch up nor leave long gaps. With 6 drips in 8 s a slot is 29400
        // samples, and the first drip falls between samples 2940 and 26460.
        MixWrap(drops, drip, static_cast<size_t>((i + rng.Range(0.1, 0.9)) * n / drips));
    }
    // Wrapping keeps `drops` at `n` samples and sends the echoes of a late drip to the start of
    // the loop.
    Echo(drops, 0.23, 0.4f, 4, true);
    MixWrap(out, drops, 0);
    return FinishLoop(out, 0.7f);
}

Buffer Space(uint64_t s) {
    size_t n = Samples(10.0);
    Buffer out(n);
    // Drone partials with a whole number of cycles per loop, beating slowly against each other.
    const double base = 55.0;
    // Taken from the sample count rather than the nominal 10 s, because the rounding of
    // frequencies below must fit the buffer's real length.
    double seconds = static_cast<double>(n) / RATE;
    for (double ratio : {1.0, 1.5, 2.0, 3.0, 4.0}) {
        for (double detune : {-0.1, 0.1}) {
            // Rounds to a whole number of cycles per loop, otherwise the sine would jump at the
            // seam. Over 10 s that is a 0.1 Hz grid: the base pair becomes 54.9 and 55.1 Hz, 549
            // and 551 cycles, and beats once every 5 s, so the beating also closes within the
            // loop.
            double f = std::round((base * ratio + detune) * seconds) / seconds;
            for (size_t i = 0; i < n; ++i) {
                out[i] += static_cast<float>(0.12 / ratio * std::sin(2 * PI * f * i / RATE));
            }
        }
    }
    Buffer shimmer = LoopNoise(n, s, 4000, 3.0);
    LoopTremolo(shimmer, 2, 0.8f);
    MixWrap(out, shimmer, 0, 0.03f);
    // Covers drone and shimmer together, with one slow swell per loop.
    LoopTremolo(out, 1, 0.2f);
    return FinishLoop(out, 0.6f);
}

// ---------------------------------------------------------------- music loops

struct SongParams {
    // A level of 0 leaves its part out of the song, so a caller names just the parts it wants.
    // Song reads chord[0] as the root, so a chord needs at least one note, and melody_rate must be
    // above 0 because the step between notes is its inverse.
    double bpm = 100;
    std::vector<std::vector<int>> chords;  // one chord (MIDI notes) per bar, 4 beats each
    uint64_t seed = 1;
    float pad = 0.0f;        // sustained chord
    float bass = 0.0f;       // root notes
    float arp = 0.0f;        // plucked eighth-note arpeggio
    float bell = 0.0f;       // melody on chord tones
    float lead = 0.0f;       // a soft triangle lead instead of bells
    float drums = 0.0f;      // kick, snare and hats
    float pulse = 0.0f;      // low eighth-note pulse (tension)
    double melody_rate = 1;  // melody notes per beat
    int melody_octave = 12;
};

Buffer PadNote(double hz, double dur) {
    Buffer out;
    // Three saws, one detuned 0.4% down and one up, beat slowly against each other: 440 Hz is
    // joined by about 438.2 and 441.8. A gain of 0.33 each keeps their sum near 1.
    for (double d : {-0.004, 0.0, 0.004}) {
        Mix(out,
            Tone({.f0 = hz * (1 + d),
                  .duration = dur + 0.6,
                  .wave = Wave::Saw,
                  .env = {.attack = 0.3, .release = 0.7},
                  .gain = 0.33f}),
            0);
    }
    Biquad::LowPass(1400).Apply(out);
    return out;
}

Buffer BellNote(double hz, double dur) {
    // The note rings a second past its slot, and those tails wrap when it falls near the loop's
    // end. The modulation index decays faster than the level (0.25 against 0.5 s), so the strike
    // is bright and the tail purer.
    return Fm(hz, dur + 1.0, 3.5, 1.8, 0.25, {.attack = 0.002, .tau = 0.5, .release = 0.2});
}

Buffer LeadNote(double hz, double dur) {
    return Tone({.f0 = hz,
                 .duration = dur + 0.1,
                 .wave = Wave::Triangle,
                 .env = {.attack = 0.03, .release = 0.15},
                 .vibrato_hz = 5,
                 .vibrato_semitones = 0.12});
}

Buffer BassNote(double hz, double dur) {
    // The triangle decays with tau equal to the note's length, down to about 37%, while the sine
    // added below has no decay, so the attack has an edge and the note still keeps its weight to
    // the end.
    Buffer b = Tone({.f0 = hz,
                     .duration = dur,
                     .wave = Wave::Triangle,
                     .env = {.attack = 0.01, .tau = dur, .release = 0.06}});
    Mix(b, Tone({.f0 = hz, .duration = dur, .env = {.attack = 0.01, .release = 0.06}}), 0);
    return b;
}

Buffer Song(const SongParams& params) {
    // A beat is a whole number of samples, so bars line up exactly and the loop length is a plain
    // multiple. `beat_s` is then derived from this rounded value, not from the tempo, to keep note
    // lengths on the same grid.
    const size_t spb = static_cast<size_t>(std::lround(RATE * 60.0 / params.bpm));
    const double beat_s = static_cast<double>(spb) / RATE;
    const int bars = static_cast<int>(params.chords.size());
    // The length is fixed here, 4 beats per chord, and what follows must not change it: notes go
    // in through MixWrap and the echo runs in wrap mode. The "stage" loop is 12600 × 4 × 8 =
    // 403200 samples, about 18.3 s.
    Buffer out(spb * 4 * bars);
    // Rounds from the song's start rather than adding up rounded steps, so errors do not build up.
    // At 120 BPM a beat is 11025 samples and the first half beat lands on 5513.
    auto at = [&](double beat) { return static_cast<size_t>(std::lround(beat * spb)); };
    // Shared by the arpeggio and the melody. Switching the arpeggio on or off shifts the draws
    // that follow and so changes the melody, even with the same seed.
    Rng rng(params.seed);

    // The drum sounds are rendered once and reused for each hit. The noise seeds are offset from
    // the song's own so that snare and hat differ.
    Buffer kick = Glide(130, 45, 0.3, Wave::Sine, 1.0f, 0.001, 0.05, 0.1);
    Buffer snare = Band(0.2, params.seed + 1, 1800, 0.8, 0.06, 0.8f);
    Mix(snare, Blip(190, 0.1, 0.04, Wave::Triangle, 0.5f), 0);
    Buffer hat = Hiss(0.05, params.seed + 2, 0, 7000, 0.015, 0.5f);

    // Remembered across bars, so the first melody note of a bar also avoids the chord position
    // that ended the last one; -1 matches no index.
    int prev = -1;
    for (int bar = 0; bar < bars; ++bar) {
        const auto& chord = params.chords[bar];
        double b0 = bar * 4.0;
        if (params.pad > 0) {
            for (int m : chord) MixWrap(out, PadNote(MidiHz(m), 4 * beat_s), at(b0), params.pad);
        }
        if (params.bass > 0) {
            int root = chord[0] - 12;
            // The fourth note moves up seven semitones to the fifth as a lead into the next bar.
            // For Am the root is 57 - 12 = 45, 110 Hz, and the last note is 52. The 1.5 gives the
            // line its syncopation.
            for (double b : {0.0, 1.5, 2.0, 3.0}) {
                MixWrap(out, BassNote(MidiHz(root + (b == 3.0 ? 7 : 0)), 0.9 * beat_s), at(b0 + b),
                        params.bass);
            }
        }
        if (params.arp > 0) {
            static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
            for (int e = 0; e < 8; ++e) {
                int idx = order[e];
                // The pattern reaches index 3, which a triad lacks, so the root an octave up
                // stands in. Am runs 57, 60, 64, 69, 64, 60, 57, 60 before the octave added below,
                // while Cmaj7 uses its own fourth note, 71.
                int m = idx < static_cast<int>(chord.size()) ? chord[idx] : chord[0] + 12;
                // Plucks last 1.5 beats but start every half beat, so up to three ring at once.
                MixWrap(out, Pluck(MidiHz(m + 12), beat_s * 1.5, rng.Next(), 0.994),
                        at(b0 + e * 0.5), params.arp);
            }
        }
        if (params.pulse > 0) {
            for (int e = 0; e < 8; ++e) {
                Buffer p = Tone({.f0 = MidiHz(chord[0] - 24),
                                 .duration = 0.4 * beat_s,
                                 .wave = Wave::Saw,
                                 .env = {.attack = 0.005, .release = 0.05}});
                Biquad::LowPass(600).Apply(p);
                // Off-beat pulses are weaker, which gives the even eighths a beat. Each lasts 0.4
                // of a beat in a half-beat slot, leaving a gap that keeps them separate.
                MixWrap(out, p, at(b0 + e * 0.5), params.pulse * (e % 2 ? 0.6f : 1.0f));
            }
        }
        if (params.drums > 0) {
            for (int b = 0; b < 4; ++b) {
                // Kick on the first and third beats, snare on the second and fourth, and a hat
                // halfway through each beat.
                if (b % 2 == 0) MixWrap(out, kick, at(b0 + b), params.drums);
                if (b % 2 == 1) MixWrap(out, snare, at(b0 + b), params.drums * 0.6f);
                MixWrap(out, hat, at(b0 + b + 0.5), params.drums * 0.5f);
            }
        }
        if (params.bell > 0 || params.lead > 0) {
            double step = 1.0 / params.melody_rate;
            // The small margin absorbs rounding in the repeated addition: with three notes per
            // beat, twelve steps of 1/3 could sum to just under 4 and add a stray note on the next
            // bar's first beat.
            for (double b = 0; b < 4 - 1e-9; b += step) {
                // The first beat of a bar is exempt from rests, and the short circuit means that
                // no random number is drawn there. Later slots stay silent about a quarter of the
                // time.
                if (b > 0 && rng.Unit() < 0.25) continue;  // rests keep it breathing
                // Unit stays below 1, so the index stays below the chord size.
                int idx = static_cast<int>(rng.Unit() * chord.size());
                // Steps to the next chord tone, wrapping to the first, when the same position
                // comes up twice in a row. A one-note chord has nowhere else to go and repeats.
                if (idx == prev && chord.size() > 1) idx = (idx + 1) % chord.size();
                prev = idx;
                double hz = MidiHz(chord[idx] + params.melody_octave);
                if (params.bell > 0)
                    MixWrap(out, BellNote(hz, step * beat_s), at(b0 + b), params.bell);
                if (params.lead > 0) {
                    MixWrap(out, LeadNote(hz, step * beat_s * 0.9), at(b0 + b), params.lead);
                }
            }
        }
    }
    // A delay of three quarters of a beat places the echoes between the eighth notes instead of on
    // top of them.
    Echo(out, beat_s * 0.75, 0.25f, 2, true);
    // Scaled past full level on purpose: the soft clip then rounds off the loudest peaks and makes
    // the mix denser. The second Normalize must come after it, since saturation changes the peak.
    Normalize(out, 1.2f);
    SoftClip(out);
    Normalize(out, 0.8f);
    return out;
}

// Chords as MIDI notes, around middle C.
const std::vector<int> Am{57, 60, 64}, F{53, 57, 60}, C{60, 64, 67}, G{55, 59, 62}, E{52, 56, 59},
    Dm{50, 53, 57}, Em{52, 55, 59}, D{50, 54, 57}, Bm{47, 50, 54}, A{57, 61, 64},
    Fmaj7{53, 57, 60, 64}, Cmaj7{60, 64, 67, 71}, Am7{57, 60, 64, 67}, Bb{58, 62, 65};

const std::map<std::string, Recipe>& Loops() {
    // Entries here must be able to repeat without a seam, since they bypass Finish. The recipes
    // read the chord constants above when they run, so rendering has to wait until those have been
    // initialised.
    static const std::map<std::string, Recipe> table = {
        {"bgs_forest", Forest},
        {"bgs_fall", Waterfall},
        {"bgs_river", River},
        {"bgs_cave", [](uint64_t s) { return Cave(s, 140, 88, 6, 8.0); }},
        {"bgs_cave2", [](uint64_t s) { return Cave(s, 90, 81, 4, 8.0); }},
        {"bgs_space", Space},
        // Music: 105 BPM gives 12600 samples a beat; each loop is a whole number of bars.
        {"stage",
         [](uint64_t s) {
             // A melody_rate of 0.5 gives a step of two beats, so the lead has just two slots a
             // bar, on beats 0 and 2, and the second may be a rest.
             return Song({.bpm = 105,
                          .chords = {Am, F, C, G, Am, F, E, E},
                          .seed = s,
                          .pad = 0.10f,
                          .bass = 0.30f,
                          .arp = 0.22f,
                          .lead = 0.10f,
                          .drums = 0.25f,
                          .melody_rate = 0.5});
         }},
        {"opening",
         [](uint64_t s) {
             return Song({.bpm = 84,
                          .chords = {D, Bm, G, A, D, A},
                          .seed = s,
                          .pad = 0.14f,
                          .bass = 0.18f,
                          .bell = 0.22f,
                          .melody_rate = 1});
         }},
        {"opening_02",
         [](uint64_t s) {
             // With arpeggio, bell and lead left out, no random draws are made; the seed affects
             // just the snare and hat noise. Eight bars at 120 BPM last 16 s.
             return Song({.bpm = 120,
                          .chords = {Dm, Dm, Bb, A, Dm, Dm, Bb, A},
                          .seed = s,
                          .pad = 0.10f,
                          .bass = 0.2f,
                          .drums = 0.2f,
                          .pulse = 0.3f});
         }},
        {"title",
         [](uint64_t s) {
             // The seventh chords give the arpeggio a real fourth note, while the plain G triad
             // falls back on its root an octave up.
             return Song({.bpm = 90,
                          .chords = {Cmaj7, Am7, Fmaj7, G, Cmaj7, G},
                          .seed = s,
                          .pad = 0.12f,
                          .bass = 0.2f,
                          .arp = 0.15f,
                          .bell = 0.18f,
                          .melody_rate = 1});
         }},
        {"title_02",
         [](uint64_t s) {
             return Song({.bpm = 90,
                          .chords = {Am, Em, F, C, Dm, E},
                          .seed = s,
                          .pad = 0.14f,
                          .bass = 0.16f,
                          .bell = 0.2f,
                          .melody_rate = 0.5});
         }},
        {"ending",
         [](uint64_t s) {
             return Song({.bpm = 75,
                          .chords = {F, G, Em, Am},
                          .seed = s,
                          .pad = 0.12f,
                          .bass = 0.2f,
                          .arp = 0.2f,
                          .lead = 0.18f,
                          .melody_rate = 1});
         }},
        {"ending_02",
         [](uint64_t s) {
             // A melody_rate of 2 places the lead on eighth notes, eight slots a bar. A beat is
             // exactly 13500 samples at 98 BPM.
             return Song({.bpm = 98,
                          .chords = {C, G, Am, F, C, G},
                          .seed = s,
                          .pad = 0.1f,
                          .bass = 0.25f,
                          .arp = 0.18f,
                          .lead = 0.16f,
                          .drums = 0.18f,
                          .melody_rate = 2});
         }},
        {"bgs",
         [](uint64_t s) {
             // One beat is exactly a second here, so the three bars make a 12 s loop of pads and
             // sparse bells.
             return Song({.bpm = 60,
                          .chords = {Fmaj7, Cmaj7, Am7},
                          .seed = s,
                          .pad = 0.2f,
                          .bell = 0.12f,
                          .melody_rate = 0.5});
         }},
    };
    return table;
}

}  // namespace

// Effects are searched first, so a name present in both tables would render as the effect. On an
// unknown name `out` is left as it was and the result is false. The seed comes from the name, so
// renaming a sound also changes its noise and random choices.
bool RenderRecipe(const std::string& stem, Buffer& out) {
    uint64_t seed = SeedOf(stem);
    if (auto it = Effects().find(stem); it != Effects().end()) {
        out = Finish(it->second(seed));
        return true;
    }
    if (auto it = Loops().find(stem); it != Loops().end()) {
        out = it->second(seed);  // loops keep their exact length: no edge fades
        return true;
    }
    return false;
}

// Gives a name without a recipe a short blip whose pitch is taken from its hash, a whole number of
// hertz from 400 to 1599, so different names tend to be told apart by ear. It does not look in the
// tables itself; the caller decides when it is needed.
Buffer FallbackSound(const std::string& stem) {
    uint64_t seed = SeedOf(stem);
    double f = 400 + static_cast<double>(seed % 1200);
    return Finish(Blip(f, 0.12, 0.04, Wave::Triangle));
}

}  // namespace synth
