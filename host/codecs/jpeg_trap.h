// How libjpeg-turbo's errors come back to the JPEG reader and writer.
//
// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the setjmp of the function that called into the library.
// Only plain structs live in those functions, so the jump skips no
// destructor; whatever must survive the jump lives in the reader or writer.
#pragma once

#include "host/codecs/codec.h"

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>

// The error manager comes first, so that libjpeg's pointer to it is a
// pointer to the whole trap.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int data_missing;         // the file ended and the decoder made up the rest
    const int* source_ended;  // reading: the source has reached the file's end
    ImageReading* reading;    // reading: told of damaged data passed over
    int refused;              // a strict reading refused damaged data
    char message[kReasonSize];  // libjpeg's text (JMSG_LENGTH_MAX fits), or the refusal
};

// The trap's error manager, ready for a new encoder or decoder: errors jump,
// warnings are judged (reading) and nothing is printed.
jpeg_error_mgr* PrepareJpegTrap(JpegErrorTrap* trap);

// Keeps libjpeg's text of its last message in the trap.
void RecordJpegMessage(j_common_ptr common);
