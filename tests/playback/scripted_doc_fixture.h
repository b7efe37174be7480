// The document against the scripted device: what most document tests start from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc_fixture.h"
#include "fake_wave_out.h"

class DocTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.pDoc = &doc;
        doc.SetMainFrame(&settings);
        doc.SetFirstView(&view);
        doc.SetWaveOutFactory(device->Factory());
        QObject::connect(&doc, &CModuleDoc::playingChanged, [this](bool playing) { changes.push_back(playing); });
    }
    void TearDown() override
    {
        doc.OnCloseDocument();
        DeliverPosted();
    }

    // Opens the module and delivers the Play command that the open posts.
    void OpenAndPlay(const modbuild::ModuleBuilder& m)
    {
        path = WriteModule(m);
        ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(path)));
        DeliverPosted();
    }
    // The device plays n buffers and the view handles their completions.
    void Play(std::uint32_t n)
    {
        device->Complete(n);
        DeliverPosted();
    }
    // Plays until the document stops or the limit is reached; returns the buffers played.
    std::uint32_t PlayToTheEnd(std::uint32_t limit = 10000)
    {
        std::uint32_t n = 0;
        while (doc.m_bPlaying && n < limit) {
            Play(1);
            ++n;
        }
        return n;
    }
    std::vector<std::uint8_t> Written() const
    {
        std::vector<std::uint8_t> all;
        for (const auto& w : device->written)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }

    std::shared_ptr<FakeWaveOutScript> device = std::make_shared<FakeWaveOutScript>();
    TestSettings settings;
    TestView view;
    CModuleDoc doc;
    std::vector<bool> changes;
    std::string path;
};
