// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace voltari {

// The counters of a process's /proc files, from their text: pure mappings, text in, numbers
// out. Each returns absent when a field it needs is missing or not a number, never throws,
// and reads nothing past the view it is given.

// /proc/PID/stat (fs/proc/array.c, do_task_stat). Fields counted from 1; field 2, the name
// in parentheses, may itself hold spaces and parentheses, so fields are counted from after
// the last ")".
struct ProcStatCounters {
    std::string_view name;         // field 2 without its parentheses; a view into the text
    std::int32_t parentPID = 0;    // field 4
    std::uint32_t flags = 0;       // field 9, the task's PF_* flags
    std::uint64_t userTicks = 0;   // field 14, all threads, exited ones included
    std::uint64_t systemTicks = 0; // field 15
    // Fields 16 and 17, cutime and cstime: the user and system time of every child the process
    // has waited for, those children's own waited-for children included (times(2)). Printed
    // signed; a negative value reads as 0.
    std::uint64_t reapedChildrenUserTicks = 0;
    std::uint64_t reapedChildrenSystemTicks = 0;
    std::uint64_t threads = 0;     // field 20
    std::uint64_t startTicks = 0;  // field 22, clock ticks since boot
    // Fields 26 to 28: where the program's code ends and begins and where its stack starts.
    // A new program (an exec) gets a new address space, so they change with it; 0 (or 1)
    // when the reader may not see them, and absent in a line cut short after field 22.
    std::uint64_t startCode = 0;
    std::uint64_t endCode = 0;
    std::uint64_t startStack = 0;
};
std::optional<ProcStatCounters> parseProcStat(std::string_view text);

// /proc/PID/io (fs/proc/base.c, do_io_accounting): read_bytes counted when I/O is submitted
// to the block layer, write_bytes when pages are dirtied; syscr and syscw count read and
// write calls. Absent without both byte counts.
struct ProcIOCounters {
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::uint64_t readCalls = 0;   // 0 when the line is missing
    std::uint64_t writeCalls = 0;
};
std::optional<ProcIOCounters> parseProcIO(std::string_view text);

// /proc/PID/schedstat (fs/proc/base.c, proc_pid_schedstat): three numbers of the main task
// alone, not of its other threads.
struct ProcSchedstatCounters {
    std::uint64_t runNanoseconds = 0;    // time on a CPU (se.sum_exec_runtime)
    std::uint64_t waitNanoseconds = 0;   // time runnable, waiting for a CPU
    std::uint64_t runCount = 0;          // times it was given a CPU
};
std::optional<ProcSchedstatCounters> parseProcSchedstat(std::string_view text);

// cpu.stat of a cgroup v2 (Documentation/admin-guide/cgroup-v2.rst): "usage_usec N", the CPU
// time of every task that ever ran in the cgroup or below it, in microseconds. Present whether
// or not the cpu controller is enabled. Absent without that line.
std::optional<std::uint64_t> parseCgroupCpuUsageMicroseconds(std::string_view text);

// /proc/PID/task/TID/children (fs/proc/array.c, children_seq_show): the pids of the task's
// children, each followed by a space, in no promised order. Sorted ascending into `pids`;
// false, with `pids` empty, when anything but pids and spaces is there.
bool parseProcChildren(std::string_view text, std::vector<std::int32_t>& pids);

} // namespace voltari
