#pragma once

#include "core/midi/TempoListener.h"

#include <atomic>
#include <cmath>

namespace bral::Types
{
class DllBoundaryTempoSyncer;
}

namespace dravix::core
{

/** The stretch player: plays a file time-stretched to the host tempo. */
template <int NumVoices>
struct stretch_player
{
    /** Keeps a file's tempo next to the host's: the file's length is taken to be a number of
        quarter notes, which gives the file a tempo of its own, and the ratio of the host tempo to
        that tempo is how fast a player has to read the file to stay in time.

        Owned by its player (the audio looper or the stretch-player node) and registered with the
        main controller's tempo listeners. `prepare` runs on the thread that loads or reconfigures
        the player; the tempo callbacks and `getTempoRatio` run on the audio thread. The fields
        are atomic because both sides touch them; nothing here allocates or waits.
    */
    struct tempo_syncer : public quor::TempoListener
    {
        /** Set only by a DSP node that hands this syncer to a compiled network, which also
            takes it back; the looper leaves it null.
        */
        bral::Types::DllBoundaryTempoSyncer* registeredSyncer = nullptr;

        std::atomic<double> fileBpm { 120.0 };
        std::atomic<double> numSamples { 0.0 };
        std::atomic<double> numQuarters { 0.0 };
        std::atomic<bool> resyncPending { false };
        std::atomic<float> position { 0.0f };
        std::atomic<double> bpm { 120.0 };
        std::atomic<bool> enabled { true };
        std::atomic<bool> isPlaying { false };

        void tempoChanged (double newTempo) override
        {
            bpm.store (newTempo);
        }

        void onTransportChange (bool nowPlaying, double ppqPosition) override
        {
            isPlaying.store (nowPlaying);

            if (nowPlaying)
                updatePosition (ppqPosition);
        }

        void onResync (double ppqPosition) override
        {
            updatePosition (ppqPosition);
        }

        /** How much faster than its own tempo the file has to play, at most twice as fast; the
            fallback while the ratio is off or the file has no tempo.
        */
        double getTempoRatio (double fallback) const noexcept
        {
            const auto fb = fileBpm.load();

            if (! enabled.load() || fb == 0.0)
                return fallback;

            return std::fmin (2.0, bpm.load() / fb);
        }

        /** Takes the file's length and the quarter count it stands for; a count of 0 picks the
            power of two that brings the file's tempo nearest to the host tempo.
        */
        void prepare (double fileSampleRate, double lengthInSamples, double quarters)
        {
            if (fileSampleRate <= 0.0 || lengthInSamples <= 0.0)
                return;

            const auto seconds = lengthInSamples / fileSampleRate;
            auto q = quarters;

            if (q == 0.0)
            {
                const auto quartersAtHostTempo = (float) (seconds / (60.0 / bpm.load()));
                q = std::pow (2.0, (double) std::round (std::log2 (quartersAtHostTempo)));
            }

            fileBpm.store (60.0 / (seconds / q));
            numSamples.store (lengthInSamples);
            numQuarters.store (q);
        }

    private:
        void updatePosition (double ppq) noexcept
        {
            const auto q = numQuarters.load();
            const auto n = numSamples.load();

            // Without a length there is no position to wrap into.
            if (q <= 0.0 || n <= 0.0)
                return;

            const auto newPosition = (float) std::fmod (std::fmod (ppq, q) / q * n + n, n);

            if (newPosition != position.load())
            {
                position.store (newPosition);
                resyncPending.store (true);
            }
        }
    };
};

} // namespace dravix::core
