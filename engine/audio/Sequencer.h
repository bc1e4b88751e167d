#pragma once
// A small note sequencer for the game's synthesised music and jingles. Notes are placed in
// beats on a few built-in instruments (wavetable voices with envelopes, and three drums) and
// rendered to a clip. Rendered as a loop, the clip is a whole number of bars and every note that
// rings past the end wraps round into the start, so the clip repeats without a seam. The same
// notes always render the same samples (drum noise comes from fixed seeds).
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine::AudioSynth {

enum class Instrument {
    Bass,   ///< warm sawtooth, short decay to a sustained level
    Lead,   ///< hollow square-like tone with a delayed vibrato
    Pad,    ///< two detuned soft saws, slow attack and long release
    Pluck,  ///< bright, quickly decaying tone for arpeggios
    Kick,   ///< pitch-swept sine thump
    Snare,  ///< noise burst over a short tone
    Hat,    ///< very short high noise tick
};

struct Note {
    float beat = 0;    ///< [Units: beats] start, from the start of the sequence
    float length = 1;  ///< [Units: beats] held this long, then released (drums ignore it)
    int key = 69;      ///< MIDI key number, 69 = A4 = 440 Hz (drums ignore it)
    float velocity = 1;  ///< [Limit: 0..1]
    Instrument instrument = Instrument::Lead;
};

/// Frequency of a MIDI key number. [Units: Hz]
float KeyFrequency(int key);

class Sequencer {
public:
    /// [Limit: tempo > 0 beats per minute, bars >= 1, beatsPerBar >= 1]; smaller values are raised.
    Sequencer(float tempo, int bars, int beatsPerBar = 4);

    void Add(const Note& note);
    /// The same note at several beats.
    void AddAt(const std::vector<float>& beats, Note note);

    float tempo() const { return tempo_; }
    int beats() const { return beats_; }
    /// [Units: s] the length of the bars, the length of a loop.
    float loopSeconds() const { return static_cast<float>(beats_) * 60.0f / tempo_; }

    enum class Ending { Loop, Once };
    /// `Loop`: exactly the bars, tails wrapped into the start. `Once`: until the last tail ends.
    size_t SampleCount(int sampleRate, Ending ending) const;
    /// The notes as a clip whose loudest sample is `peak` of full scale.
    AudioClipPtr Render(std::string name, int sampleRate, Ending ending, float peak = 0.8f) const;
    /// The same clip, rendered the first time its samples are asked for.
    AudioClipPtr RenderOnFirstUse(std::string name, int sampleRate, Ending ending, float peak = 0.8f) const;

private:
    size_t StartSample(const Note& note, int sampleRate) const;
    std::vector<int16_t> Mix(int sampleRate, Ending ending, float peak) const;

    float tempo_;
    int beats_;
    std::vector<Note> notes_;
};

}  // namespace Engine::AudioSynth
