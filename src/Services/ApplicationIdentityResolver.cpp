// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ApplicationIdentityResolver.h"

#include "Services/PathComponents.h"

#include <algorithm>

namespace voltari {

namespace {

bool hasApplicationExtension(std::string_view fileName)
{
    // ".app" alone is a hidden file with no extension, not a bundle.
    constexpr std::string_view extension = ".app";
    if (fileName.size() <= extension.size()) {
        return false;
    }
    const std::string_view tail = fileName.substr(fileName.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char lhs, char rhs) {
        return (lhs >= 'A' && lhs <= 'Z' ? static_cast<char>(lhs - 'A' + 'a') : lhs) == rhs;
    });
}

const std::string* textValue(const PropertyMap& dictionary, std::string_view key)
{
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.get<std::string>();
}

} // namespace

ApplicationIdentityResolver::ApplicationIdentityResolver(std::unique_ptr<ApplicationCatalog> catalog)
    : m_catalog(std::move(catalog))
{
    m_walkChain.reserve(m_maximumParentDepth);
}

ApplicationIdentityRef ApplicationIdentityResolver::applicationIdentity(std::int32_t pid, ProcessSampler& sampler)
{
    const ProcessRecordMap& records = sampler.records();
    const auto cachedEntry = [this](std::int32_t candidate, const ProcessRecord& record) -> const CachedIdentity* {
        const auto cached = m_identityCache.find(candidate);
        return cached != m_identityCache.end() && cached->second.processStartTime == record.sample.processStartTime
                   ? &cached->second
                   : nullptr;
    };
    if (const auto record = records.find(pid); record != records.end()) {
        if (const CachedIdentity* cached = cachedEntry(pid, record->second)) {
            return cached->identity;
        }
    }

    // The walk ends at the first identifier without a record, so the visited set is the chain.
    ApplicationIdentityRef result;
    m_walkChain.clear();
    std::int32_t current = pid;
    while (m_walkChain.size() < m_maximumParentDepth
           && std::find(m_walkChain.begin(), m_walkChain.end(), current) == m_walkChain.end()) {
        const auto found = records.find(current);
        if (found == records.end()) {
            break;  // e.g. a parent that belongs to another user
        }
        if (const CachedIdentity* cached = cachedEntry(current, found->second)) {
            m_walkChain.push_back(current);
            // An ancestor that stands alone has no application above it either.
            if (cached->ofApplication) {
                result = cached->identity;
            }
            break;
        }
        // Read here first for most ancestors: idle ones are never named otherwise.
        const ProcessMetadata* read = sampler.metadata(current);
        if (read == nullptr) {
            break;  // left out of this refresh, as one without a record
        }
        m_walkChain.push_back(current);
        const ProcessMetadata& metadata = *read;
        if (metadata.executablePath) {
            if (const auto bundle = outermostApplicationURL(*metadata.executablePath)) {
                result = identity(*bundle);
                break;
            }
        }
        if (std::optional<DesktopApplication> application =
                m_catalog->desktopApplication(current, metadata.executablePath)) {
            result = std::make_shared<const ApplicationIdentity>(ApplicationIdentity{
                std::move(application->id), std::move(application->name), std::move(application->icon)});
            break;
        }
        // Never on to process 0 or 1, nor round a process that names itself.
        if (metadata.parentPID < 2 || metadata.parentPID == current) {
            break;
        }
        current = metadata.parentPID;
    }

    if (!result) {
        // The process's own identity is no one else's: on Linux the ancestors passed include
        // shared ones such as `systemd --user` and the shell, whose later walks, and every
        // sibling's, would otherwise stop there and charge them all to this process.
        result = standaloneIdentity(pid, sampler);
        const auto found = records.find(pid);
        if (found != records.end()) {
            m_identityCache.insert_or_assign(pid, CachedIdentity{found->second.sample.processStartTime, result, false});
        }
        return result;
    }
    for (const std::int32_t member : m_walkChain) {
        const auto found = records.find(member);
        if (found != records.end()) {
            m_identityCache.insert_or_assign(member,
                                             CachedIdentity{found->second.sample.processStartTime, result, true});
        }
    }
    return result;
}

std::optional<std::string_view> ApplicationIdentityResolver::outermostApplicationURL(std::string_view executablePath)
{
    std::optional<std::string_view> outermost;
    const std::size_t slash = executablePath.rfind('/');
    if (slash == std::string_view::npos) {
        return outermost;
    }
    std::string_view directory = executablePath.substr(0, slash);
    // The nearest match to the root is the last one made; the root itself never matches.
    while (!directory.empty() && directory != "/") {
        const std::size_t parentSlash = directory.rfind('/');
        const std::string_view fileName =
            parentSlash == std::string_view::npos ? directory : directory.substr(parentSlash + 1);
        if (hasApplicationExtension(fileName)) {
            outermost = directory;
        }
        if (parentSlash == std::string_view::npos) {
            break;
        }
        directory = directory.substr(0, parentSlash == 0 ? 1 : parentSlash);
    }
    return outermost;
}

ApplicationIdentityRef ApplicationIdentityResolver::identity(std::string_view bundlePath)
{
    if (const auto cached = m_applicationCache.find(bundlePath); cached != m_applicationCache.end()) {
        return cached->second;
    }
    std::string path(bundlePath);
    const std::optional<ApplicationBundle> bundle = m_catalog->openBundle(path);

    const std::string* name = nullptr;
    if (bundle) {
        name = textValue(bundle->infoDictionary, "CFBundleDisplayName");
        if (!name) {
            name = textValue(bundle->infoDictionary, "CFBundleName");
        }
    }
    ApplicationIdentity application;
    application.name = name ? *name : std::string(withoutExtension(lastPathComponent(bundlePath)));
    application.id = bundle && bundle->bundleIdentifier ? *bundle->bundleIdentifier : path;
    application.icon = m_catalog->fileIcon(path);

    ApplicationIdentityRef result = std::make_shared<const ApplicationIdentity>(std::move(application));
    m_applicationCache.emplace(std::move(path), result);
    return result;
}

ApplicationIdentityRef ApplicationIdentityResolver::standaloneIdentity(std::int32_t pid, ProcessSampler& sampler)
{
    ApplicationIdentity standalone;
    if (const ProcessMetadata* read = sampler.metadata(pid)) {
        const ProcessMetadata& metadata = *read;
        // A script is its own application, not its interpreter's: two scripts of one python3
        // are two entries, one script run twice is one.
        standalone.id = "process:"
            + (metadata.script ? *metadata.script : metadata.executablePath ? *metadata.executablePath : metadata.name);
        standalone.name = metadata.name;
        standalone.icon = m_catalog->runningApplicationIcon(pid);
    } else {
        standalone.id = "pid:" + std::to_string(pid);
        standalone.name = "PID " + std::to_string(pid);
    }
    return std::make_shared<const ApplicationIdentity>(std::move(standalone));
}

void ApplicationIdentityResolver::prune(const ProcessRecordMap& records)
{
    std::erase_if(m_identityCache, [&records](const auto& entry) {
        const auto found = records.find(entry.first);
        return found == records.end() || found->second.metadataUnreadable;
    });
}

ApplicationIdentityRef ApplicationIdentityResolver::cachedIdentity(std::int32_t pid,
                                                                  std::uint64_t processStartTime) const
{
    const auto found = m_identityCache.find(pid);
    return found == m_identityCache.end() || found->second.processStartTime != processStartTime
        ? nullptr
        : found->second.identity;
}

const ApplicationIdentity* ApplicationIdentityResolver::cachedIdentity(std::int32_t pid) const
{
    const auto found = m_identityCache.find(pid);
    return found == m_identityCache.end() ? nullptr : found->second.identity.get();
}

} // namespace voltari
