// What the document tests share: a view and a main frame standing in for the shell's, modules
// built in code, and the song as the engine renders it directly, buffer by buffer.
#pragma once

#include <QCoreApplication>
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_settings.h"
#include "module_builder.h"
#include "module_doc.h"
#include "module_view.h"

class TestView : public QObject, public IModuleView {
public:
    CModuleDoc* pDoc = nullptr;
    std::vector<int> slider;     // every position the document moved the slider to
    std::uint32_t nDone = 0;     // device completions delivered

    QObject* MessageTarget() override { return this; }
    void SetSliderPos(int position) override { slider.push_back(position); }
    bool event(QEvent* e) override
    {
        if (e->type() == WaveOutDoneEvent::EventType())
            ++nDone;
        if (pDoc && pDoc->HandleViewEvent(e))
            return true;
        return QObject::event(e);
    }
};

class TestSettings : public IAudioSettings {
public:
    int nQuality = 0;
    bool bLoop = false;
    int Quality() const override { return nQuality; }
    bool Loop() const override { return bLoop; }
};

// A song of `orders` orders, every one playing pattern 0: a looping square note on channel 0 from
// row 0, at the given speed (ticks per row, tempo 125: 20 ms a tick).
inline modbuild::ModuleBuilder Song(unsigned orders, std::uint8_t speed, unsigned channels = 4)
{
    modbuild::ModuleBuilder m(channels);
    const int s = m.AddSample(modbuild::Sample::Square("square", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s), 15, speed));
    m.SetCell(0, 32, 0, modbuild::Note(214, static_cast<std::uint8_t>(s)));
    m.SetOrders(std::vector<std::uint8_t>(orders, 0));
    return m;
}

// A song whose first order entry is an end marker: it ends before its first frame.
inline modbuild::ModuleBuilder EmptySong()
{
    modbuild::ModuleBuilder m = Song(1, 6);
    m.SetOrders({0xFF}).SetSongLengthByte(1).SetPatternCount(1);
    return m;
}

// Writes the module to a fresh file in the test's temporary folder; removed at the test's end.
std::string WriteModule(const modbuild::ModuleBuilder& m);

// Writes arbitrary bytes the same way, for files that are not modules.
std::string WriteBytes(const std::vector<std::uint8_t>& bytes);

// The song rendered straight from the engine in buffers of a tenth of a second: what reaches the
// device. Stops at the song's end or after maxBytes.
std::vector<std::uint8_t> RenderDirect(const std::string& path, int quality, bool loop,
                                       std::size_t maxBytes = 64u << 20);

// Delivers every event posted so far (the device's completions, the posted Play command).
inline void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
}
