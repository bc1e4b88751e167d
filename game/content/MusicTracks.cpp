// The scores of the two music loops. Each is eight bars of 4/4 over a chord progression that
// resolves into its own first bar, so the loop point sounds like the start of a phrase.
#include "game/content/MusicTracks.h"

#include <array>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/Sequencer.h"

namespace Ruckmoor::MusicTracks {

namespace {

using Engine::AudioClipPtr;
using Engine::AudioSynth::kSampleRate;
using Engine::AudioSynth::Instrument;
using Engine::AudioSynth::Sequencer;
using I = Instrument;

struct Chord {
    int bass;                 ///< MIDI key of the bass root
    std::array<int, 3> tones;  ///< the triad, voiced around middle C
};

struct Phrase {
    float beat, length;
    int key;
};

void AddChords(Sequencer& s, const std::array<Chord, 8>& chords, float padVelocity) {
    for (size_t bar = 0; bar < chords.size(); ++bar)
        for (int tone : chords[bar].tones)
            s.Add({static_cast<float>(bar * 4), 4, tone, padVelocity, I::Pad});
}

void AddMelody(Sequencer& s, const std::vector<Phrase>& melody, float velocity, Instrument instrument) {
    for (const Phrase& p : melody) s.Add({p.beat, p.length, p.key, velocity, instrument});
}

}  // namespace

// A minor, 84 beats a minute: pads, a plucked arpeggio, a soft bass and brushed drums; the
// melody enters in the second half and the E major bar leads back to the start.
AudioClipPtr MenuMusic() {
    constexpr std::array<Chord, 8> chords{{{45, {57, 60, 64}},    // Am
                                           {41, {53, 57, 60}},    // F
                                           {36, {55, 60, 64}},    // C
                                           {43, {55, 59, 62}},    // G
                                           {45, {57, 60, 64}},    // Am
                                           {41, {53, 57, 60}},    // F
                                           {38, {53, 57, 62}},    // Dm
                                           {40, {56, 59, 64}}}};  // E
    Sequencer s(84, 8);
    AddChords(s, chords, 0.8f);
    constexpr std::array<int, 8> arpeggio = {0, 1, 2, 3, 2, 1, 0, 1};  // triad positions; 3 is the root an octave up
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const Chord& c = chords[bar];
        s.Add({bar * 4.0f, 1.8f, c.bass, 0.8f, I::Bass});
        s.Add({bar * 4.0f + 2, 1.8f, c.bass, 0.65f, I::Bass});
        for (size_t step = 0; step < arpeggio.size(); ++step) {
            const int position = arpeggio[step];
            const int key = position == 3 ? c.tones[0] + 24 : c.tones[static_cast<size_t>(position)] + 12;
            s.Add({bar * 4.0f + step * 0.5f, 0.4f, key, step % 2 == 0 ? 0.55f : 0.4f, I::Pluck});
        }
        s.AddAt({bar * 4.0f, bar * 4.0f + 2}, {0, 0, 0, 0.45f, I::Kick});
        s.AddAt({bar * 4.0f + 0.5f, bar * 4.0f + 1.5f, bar * 4.0f + 2.5f, bar * 4.0f + 3.5f}, {0, 0, 0, 0.5f, I::Hat});
        if (bar >= 4) s.Add({bar * 4.0f + 3, 0, 0, 0.3f, I::Snare});
    }
    AddMelody(s,
              {{16, 1.5f, 76}, {17.5f, 0.5f, 74}, {18, 1, 72}, {19, 1, 69},   // Am: E D C A
               {20, 1.5f, 72}, {21.5f, 0.5f, 74}, {22, 1, 72}, {23, 1, 69},   // F:  C D C A
               {24, 1, 74}, {25, 1, 77}, {26, 1, 76}, {27, 1, 74},            // Dm: D F E D
               {28, 2, 71}, {30, 1, 68}, {31, 0.9f, 64}},                     // E:  B G# E
              0.75f, I::Lead);
    return s.RenderOnFirstUse("MenuMusic", kSampleRate, Sequencer::Ending::Loop);
}

// E minor, 128 beats a minute: four-on-the-floor drums, driving eighth-note bass and a square
// lead riff; the B major bar at the end pulls back into E minor.
AudioClipPtr MatchMusic() {
    constexpr std::array<Chord, 8> chords{{{40, {52, 55, 59}},    // Em
                                           {36, {52, 55, 60}},    // C
                                           {38, {54, 57, 62}},    // D
                                           {40, {52, 55, 59}},    // Em
                                           {40, {52, 55, 59}},    // Em
                                           {36, {52, 55, 60}},    // C
                                           {38, {54, 57, 62}},    // D
                                           {35, {51, 54, 59}}}};  // B
    Sequencer s(128, 8);
    AddChords(s, chords, 0.5f);
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const float start = bar * 4.0f;
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int key = chords[bar].bass + (eighth == 7 ? 12 : 0);  // the octave kicks the next bar off
            s.Add({start + eighth * 0.5f, 0.4f, key, eighth % 2 == 0 ? 0.9f : 0.6f, I::Bass});
            if (eighth % 2 == 1) s.Add({start + eighth * 0.5f, 0, 0, 0.55f, I::Hat});
        }
        s.AddAt({start, start + 1, start + 2, start + 3}, {0, 0, 0, 0.9f, I::Kick});
        s.AddAt({start + 1, start + 3}, {0, 0, 0, 0.75f, I::Snare});
    }
    const std::vector<Phrase> riff = {
        {0, 0.75f, 76}, {0.75f, 0.25f, 74}, {1, 0.5f, 76}, {1.5f, 0.5f, 79}, {2, 1, 78}, {3, 1, 76},  // Em
        {4, 0.75f, 76}, {4.75f, 0.25f, 74}, {5, 0.5f, 72}, {5.5f, 0.5f, 74}, {6, 1.5f, 76},            // C
        {8, 0.75f, 78}, {8.75f, 0.25f, 76}, {9, 0.5f, 74}, {9.5f, 0.5f, 78}, {10, 1, 81}, {11, 1, 78},  // D
    };
    std::vector<Phrase> lead;
    for (float half : {0.0f, 16.0f})
        for (const Phrase& p : riff) lead.push_back({p.beat + half, p.length, p.key});
    for (const Phrase& p : std::vector<Phrase>{{12, 1.5f, 79}, {13.5f, 0.5f, 78}, {14, 2, 76},            // Em
                                               {28, 1, 75}, {29, 1, 78}, {30, 1, 71}, {31, 0.9f, 75}})  // B
        lead.push_back(p);
    AddMelody(s, lead, 0.7f, I::Lead);
    return s.RenderOnFirstUse("MatchMusic", kSampleRate, Sequencer::Ending::Loop);
}

}  // namespace Ruckmoor::MusicTracks
