#include "engine/audio/Sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/audio/SynthNoise.h"

namespace Engine::AudioSynth {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr size_t kTableSize = 2048;
using Wavetable = std::array<float, kTableSize>;

/// One cycle made of harmonics 1, 2, 3 ... with these amplitudes, peaking at 1. Few harmonics
/// and low notes keep every partial below the Nyquist frequency, so nothing aliases.
Wavetable Harmonics(std::initializer_list<float> amplitudes) {
    Wavetable table{};
    for (size_t i = 0; i < kTableSize; ++i) {
        const double x = static_cast<double>(i) / kTableSize;
        double sum = 0;
        int k = 1;
        for (float a : amplitudes) sum += a * std::sin(kTwoPi * k++ * x);
        table[i] = static_cast<float>(sum);
    }
    float peak = 0;
    for (float v : table) peak = std::max(peak, std::abs(v));
    for (float& v : table) v /= peak;
    return table;
}

float Lookup(const Wavetable& table, double phase) {
    const double at = phase * kTableSize;
    const auto i = static_cast<size_t>(at) % kTableSize;
    const auto frac = static_cast<float>(at - std::floor(at));
    return table[i] + (table[(i + 1) % kTableSize] - table[i]) * frac;
}

/// Attack to full level, decay towards the sustain level while held, then a straight release to
/// exactly 0: every tone starts and ends silent, so notes never click. Stepped once per sample.
struct Envelope {
    float attack, decay, sustain, release;  ///< seconds, seconds, level 0..1, seconds

    class Runner {
    public:
        /// Held for `heldSamples`, released over `releaseSamples` (the sample after them is 0).
        Runner(const Envelope& e, size_t heldSamples, size_t releaseSamples, int rate)
            : e_(e), attackStep_(1 / (e.attack * static_cast<float>(rate))),
              decayFactor_(std::exp(-1 / (e.decay * static_cast<float>(rate)))), heldSamples_(heldSamples),
              releaseSamples_(static_cast<float>(std::max<size_t>(releaseSamples, 1))) {}
        float Next() {
            const size_t i = i_++;
            if (i < heldSamples_) {
                if (attack_ < 1) attack_ = std::min(attack_ + attackStep_, 1.0f);
                else excess_ *= decayFactor_;
                return level_ = attack_ < 1 ? attack_ : e_.sustain + (1 - e_.sustain) * excess_;
            }
            const float r = static_cast<float>(i - heldSamples_) / releaseSamples_;
            return r >= 1 ? 0 : level_ * (1 - r);
        }

    private:
        const Envelope& e_;
        float attackStep_, decayFactor_;
        size_t heldSamples_;
        float releaseSamples_;
        size_t i_ = 0;
        float attack_ = 0, excess_ = 1, level_ = 0;
    };
};

struct TonalVoice {
    const Wavetable& table;
    Envelope envelope;
    float gain;
    float vibrato;  ///< depth as a fraction of the frequency, reached after 0.3 s
    float detune;   ///< second oscillator this much sharper; 0: one oscillator
};

const TonalVoice& VoiceOf(Instrument instrument) {
    // instrument: wavetable harmonics, envelope (attack, decay, sustain, release), gain, vibrato, detune
    static const Wavetable saw = Harmonics({1, 1 / 2.f, 1 / 3.f, 1 / 4.f, 1 / 5.f, 1 / 6.f, 1 / 7.f, 1 / 8.f});
    static const Wavetable hollow = Harmonics({1, 0.15f, 1 / 3.f, 0, 1 / 5.f, 0, 1 / 7.f, 0, 1 / 9.f});
    static const Wavetable soft = Harmonics({1, 0.5f, 0.33f, 0.2f, 0.1f});
    static const Wavetable bright = Harmonics({1, 0.6f, 0.3f, 0.15f, 0.08f});
    static const TonalVoice bass{saw, {0.005f, 0.12f, 0.6f, 0.06f}, 0.55f, 0, 0};
    static const TonalVoice lead{hollow, {0.01f, 0.2f, 0.7f, 0.12f}, 0.3f, 0.006f, 0};
    static const TonalVoice pad{soft, {0.35f, 0.5f, 0.8f, 0.7f}, 0.16f, 0, 0.004f};
    static const TonalVoice pluck{bright, {0.003f, 0.35f, 0, 0.15f}, 0.3f, 0, 0};
    switch (instrument) {
        case Instrument::Bass: return bass;
        case Instrument::Pad: return pad;
        case Instrument::Pluck: return pluck;
        default: return lead;
    }
}

bool IsDrum(Instrument i) { return i == Instrument::Kick || i == Instrument::Snare || i == Instrument::Hat; }

float DrumSeconds(Instrument i) { return i == Instrument::Kick ? 0.4f : i == Instrument::Snare ? 0.25f : 0.08f; }

/// A note's voice in samples: held, then fading out (a drum only fades); one last silent sample.
struct VoiceLength {
    size_t held, release;
    size_t total() const { return held + release + 1; }
};

VoiceLength VoiceLengthOf(const Note& note, float beatSeconds, int rate) {
    const auto samples = [rate](float seconds) { return static_cast<size_t>(std::ceil(seconds * static_cast<float>(rate))); };
    if (IsDrum(note.instrument)) return {0, samples(DrumSeconds(note.instrument))};
    return {samples(note.length * beatSeconds), samples(VoiceOf(note.instrument).envelope.release)};
}

std::vector<float> RenderTone(const TonalVoice& v, const Note& note, float beatSeconds, int rate) {
    const VoiceLength length = VoiceLengthOf(note, beatSeconds, rate);
    const size_t count = length.total();
    std::vector<float> out(count);
    Envelope::Runner level(v.envelope, length.held, length.release, rate);
    const double step = KeyFrequency(note.key) / rate;
    const float gain = v.gain * note.velocity;
    double a = 0, b = 0;
    for (size_t i = 0; i < count; ++i) {
        double wobble = 1;
        if (v.vibrato > 0) {
            const double t = static_cast<double>(i) / rate;
            wobble += v.vibrato * std::min(t / 0.3, 1.0) * std::sin(kTwoPi * 5.5 * t);
        }
        float s = Lookup(v.table, a);
        if (v.detune > 0) {
            s = 0.5f * (s + Lookup(v.table, b));
            b += step * (1 + v.detune) * wobble;
            b -= std::floor(b);
        }
        out[i] = s * level.Next() * gain;
        a += step * wobble;
        a -= std::floor(a);
    }
    return out;
}

std::vector<float> RenderDrum(const Note& note, int rate, uint32_t seed) {
    const VoiceLength length = VoiceLengthOf(note, 0, rate);
    std::vector<float> out(length.total());
    SynthNoise noise{seed | 1u};
    double phase = 0;
    float previous = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float fade = 1 - static_cast<float>(i) / static_cast<float>(length.release);  // ends at exactly 0
        const float n = noise.Next();
        const float high = n - previous;  // a first difference leaves the hiss and drops the rumble
        previous = n;
        float s = 0;
        switch (note.instrument) {
            case Instrument::Kick:
                s = static_cast<float>(std::sin(kTwoPi * phase)) * std::exp(-t * 9);
                phase += (45 + 110 * std::exp(-t * 25)) / rate;  // the thump falls from 155 Hz
                break;
            case Instrument::Snare:
                s = 0.45f * static_cast<float>(std::sin(kTwoPi * 185 * t)) * std::exp(-t * 25) + 0.35f * high * std::exp(-t * 14);
                break;
            default:
                s = 0.25f * high * std::exp(-t * 45);
                break;
        }
        out[i] = s * fade * note.velocity;
    }
    return out;
}

}  // namespace

float KeyFrequency(int key) { return 440.0f * std::pow(2.0f, static_cast<float>(key - 69) / 12.0f); }

Sequencer::Sequencer(float tempo, int bars, int beatsPerBar)
    : tempo_(tempo > 1 ? tempo : 1), beats_(std::max(bars, 1) * std::max(beatsPerBar, 1)) {}

void Sequencer::Add(const Note& note) {
    Note n = note;
    n.beat = std::max(n.beat, 0.0f);
    n.length = std::max(n.length, 0.0f);
    n.velocity = std::clamp(n.velocity, 0.0f, 1.0f);
    notes_.push_back(n);
}

void Sequencer::AddAt(const std::vector<float>& beats, Note note) {
    for (float beat : beats) {
        note.beat = beat;
        Add(note);
    }
}

size_t Sequencer::SampleCount(int sampleRate, Ending ending) const {
    const size_t loop = static_cast<size_t>(std::lround(loopSeconds() * static_cast<float>(sampleRate)));
    if (ending == Ending::Loop) return std::max<size_t>(loop, 1);
    const float beatSeconds = 60.0f / tempo_;
    size_t end = 1;
    for (const Note& note : notes_) end = std::max(end, StartSample(note, sampleRate) + VoiceLengthOf(note, beatSeconds, sampleRate).total());
    return end;
}

size_t Sequencer::StartSample(const Note& note, int sampleRate) const {
    return static_cast<size_t>(std::lround(note.beat * 60.0f / tempo_ * static_cast<float>(sampleRate)));
}

std::vector<int16_t> Sequencer::Mix(int sampleRate, Ending ending, float peak) const {
    const float beatSeconds = 60.0f / tempo_;
    std::vector<float> mix(SampleCount(sampleRate, ending));
    uint32_t seed = 0x9E3779B9u;
    for (const Note& note : notes_) {
        const std::vector<float> voice = IsDrum(note.instrument) ? RenderDrum(note, sampleRate, seed += 0x6D2B79F5u)
                                                                 : RenderTone(VoiceOf(note.instrument), note, beatSeconds, sampleRate);
        const size_t start = StartSample(note, sampleRate);
        if (ending == Ending::Loop) {
            const size_t count = std::min(voice.size(), mix.size());  // a tail never laps the loop
            for (size_t i = 0; i < count; ++i) mix[(start + i) % mix.size()] += voice[i];
        } else {
            for (size_t i = 0; i < voice.size(); ++i) mix[start + i] += voice[i];
        }
    }
    float loudest = 0;
    for (float v : mix) loudest = std::max(loudest, std::abs(v));
    const float scale = loudest > 0 ? peak / loudest : 0;
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return samples;
}

AudioClipPtr Sequencer::Render(std::string name, int sampleRate, Ending ending, float peak) const {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, Mix(sampleRate, ending, peak));
}

AudioClipPtr Sequencer::RenderOnFirstUse(std::string name, int sampleRate, Ending ending, float peak) const {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, SampleCount(sampleRate, ending),
                                             [score = *this, sampleRate, ending, peak] { return score.Mix(sampleRate, ending, peak); });
}

}  // namespace Engine::AudioSynth
