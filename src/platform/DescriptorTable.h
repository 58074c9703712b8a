#pragma once

namespace platform {

// Makes room in the process's table of open files for the files the program keeps open (two
// small ones per listed disk volume) before any other thread exists. Growing that table while
// threads share it waits for every thread to leave the kernel's read sections, 10 to 25 ms
// each time, and stalls every thread that opens a file meanwhile: a first scan of some dozens
// of volumes, started as a desktop starts programs (with no descriptors but the standard
// three), would wait through two such growths. Call it first thing in main(); later calls and
// a failure change nothing.
void growDescriptorTable();

} // namespace platform
