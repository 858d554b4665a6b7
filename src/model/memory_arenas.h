#pragma once

namespace quirewell {

// glibc gives each thread that allocates its own heap, an arena, and shrinks those heaps as
// memory is freed. qpdf allocates and frees in great numbers, and a PDF read or written on our
// background pool took about 15 % longer there than on the main thread. One arena for the
// whole program makes the background as fast; the interface thread allocates little, so the
// shared lock costs nothing felt. Call first thing in main(), before any thread starts.
class MemoryArenas {
public:
    static void useOne();
    // Gives the memory freed at the heap's end and in its free pages back to the system: a big
    // document taken apart leaves hundreds of megabytes free, which the program's resident size
    // would keep counting.
    static void giveBackFreed();
};

} // namespace quirewell
