#pragma once

// Copies of damaged files kept beside them: "<file>.damaged-<yyyyMMdd-HHmmss>-<n>", the local
// time the copy was made and a counter above every copy's of the same second. A file's
// copies are pruned to the newest few, by the order in which they were made.

#include <QByteArray>
#include <QList>

// The path for a copy of the damaged file at `path` that no earlier copy has.
QByteArray NewDamagedCopyPath(const QByteArray& path);

// The copies of the file at `path` that stand beside it.
QList<QByteArray> DamagedCopies(const QByteArray& path);

// Keeps `keep` copies of the file at `path`: `justMade` and the newest others. The local clock
// may have gone back since an earlier copy, so the one just made is never among the pruned.
void PruneDamagedCopies(const QByteArray& path, const QByteArray& justMade, int keep);
