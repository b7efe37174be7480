// File names in the order a file manager lists them: letters without regard to case, runs of
// digits by their value ("track2" before "track10"), by the rules of the user's language.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Sorts names given in the file system's bytes. Names that compare equal as text ("A.mod" and
// "a.mod") keep a fixed order by their bytes. Costly for many names: meant for a worker thread.
void SortNaturally(QByteArrayList& names);
