// Threads that take turns over the frames of a regular file: each reads
// every n-th frame whole and passes over the others' (their headers and a
// seek), then, in its frame's turn, drives the component with it itself; so a
// frame's bytes stay on the thread that read them, and only the turn is
// handed over. One thread reads its next frame while another has the turn.
// A frame whose reader already sleeps until its turn is driven by the thread
// of the turn before, so that no wake-up comes between the two.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "input_surfaces.h"
#include "y4m_reader.h"

namespace pixmill_run {

// Runs until the stream ends or a read or a turn fails, then rethrows the
// first failure in the frames' order. lend gives the planes for a thread's
// next frame, drive takes each frame read, in order; both run only in a turn.
// readers: each at the stream's first frame.
void DriveInTurns(const std::vector<Y4mReader*>& readers, const std::function<InputSlot()>& lend,
                  const std::function<void(const InputSlot&)>& drive);

// Whether path can be read by a second reader of its own: a regular file.
bool ReadableInTurns(const std::string& path);

}  // namespace pixmill_run
