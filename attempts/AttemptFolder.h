#pragma once

#include "Attempt.h"

#include <QByteArray>

#include <vector>

// A results folder: one file per attempt, each made whole under a name that
// no other computer can choose, so that computers writing at once over a
// network share need no lock and no append (as maildir keeps mail).
//
//   <started>-<id>.inprogress.json   while the pupil is at it, rewritten in place
//   <finished>-<id>.json             once finished; the in-progress file then goes
//
// The times are UTC in ISO 8601's basic form (20261225T093000Z), which has
// no colon for a Windows share to refuse and sorts as the times do; the id is
// the computer's host name and a random part (newAttemptId()).

// The attempt's file name in its folder, for its state.
[[nodiscard]] QByteArray attemptFileName(const Attempt &attempt);
// The name its file has while in progress.
[[nodiscard]] QByteArray inProgressFileName(const Attempt &attempt);

struct AttemptWrite
{
    // 0, or the errno of the failure: ENOTDIR when the results place is not
    // a folder (a FIFO, socket, device or file), EACCES for another user's
    // symbolic link at it in a sticky folder that anyone may write, EINVAL
    // for a FIFO or device under the attempt's own name, or an attempt
    // without an id or a time for its name.
    int error = 0;
    // The file written, or what was refused.
    QByteArray path;
    // A finished attempt is in place, but its in-progress file could not be
    // removed: 0 or errno. Readers take the finished file over it.
    int leftoverError = 0;
};

// What a missing results folder means to a writer.
enum class MissingFolder {
    Make, // not made yet: made
    // It was there before: the share it is on has gone (an ended sshfs
    // mount leaves its bare, empty mount point), so ENOENT rather than a
    // folder on the local disk that the teacher never sees.
    Refuse,
};

// Makes the attempt's file whole in folder (created, one level, when missing
// and missing is Make, with the mode the umask gives; an existing folder's
// mode is left as it is), through the store's TAtomicFile: it appears
// complete or not at all. A finished attempt replaces its in-progress file:
// the finished one is in place and on the disk before the other is removed,
// and so are the temporaries that saves of this attempt killed on the way
// left beside its files (removeKilledSaves()). Writing the same attempt
// again replaces its file, never adds a second one.
[[nodiscard]] AttemptWrite writeAttempt(const QByteArray &folder, const Attempt &attempt,
                                        MissingFolder missing = MissingFolder::Make);
// The same with the file's bytes made already (attempt.toJson()), so that
// one attempt written to two folders is made once; of attempt only what
// names its files is used, and its questions may be left out.
[[nodiscard]] AttemptWrite writeAttempt(const QByteArray &folder, const Attempt &attempt, const QByteArray &json,
                                        MissingFolder missing = MissingFolder::Make);

// Removes the temporaries (a file's name, ".", 16 hex digits) that saves of
// the attempt id killed on the way left beside its files in folder, but for
// one that a run on this computer holds locked: its own live save. For the
// computer that goes on with the attempt or finishes it. On a share no lock
// crosses computers, so a save still going on another one (a computer
// frozen in the middle of it) cannot be told from a dead one; it then finds
// its temporary gone, fails, and that computer keeps the attempt in its own
// unsent folder, which is what a save that fails does anyway.
void removeKilledSaves(const QByteArray &folder, const QString &id);

struct AttemptFile
{
    QByteArray name; // in the folder
    Attempt attempt;
};

struct UnreadAttempt
{
    QByteArray name;
    int error = 0; // errno of opening or reading it, else 0
    AttemptError problem; // what is wrong with what it holds, when error is 0
};

struct AttemptListing
{
    int error = 0; // errno when the folder itself cannot be read
    std::vector<AttemptFile> attempts; // by name
    std::vector<UnreadAttempt> unread; // by name
};

// Reads every attempt file (*.json) of folder, never blocking on what is not
// a file and never changing the folder. A finished attempt hides an
// in-progress file of the same id that was left behind.
[[nodiscard]] AttemptListing readAttempts(const QByteArray &folder);
