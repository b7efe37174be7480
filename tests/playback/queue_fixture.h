// What the queue tests share: a scratch folder of files made in code, and waiting for the
// background workers' results while the event loop runs.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "module_builder.h"

// Paths in failure messages as text, not as lists of bytes.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

class QueueFolderTest : public testing::Test {
protected:
    // The path of a file in the scratch folder (made or not), as the file system's bytes.
    QByteArray Path(const std::string& name) const;
    QByteArray WriteModule(const std::string& name, const modbuild::ModuleBuilder& module) const;
    QByteArray WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    QByteArray WriteText(const std::string& name, const std::string& text) const;
    QByteArray MakeFolder(const std::string& name) const;
    QByteArray Folder() const;

private:
    QTemporaryDir m_dir;
};

// A short song with a title: one note, `orders` orders at speed 6 (7.68 s an order).
modbuild::ModuleBuilder TitledSong(const std::string& title, unsigned orders = 1);

// Runs the event loop until done() holds; false when it still does not after timeoutMs.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000);
