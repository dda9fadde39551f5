#pragma once

#include <array>

#include "net/core/MonitorLamps.h"

// The network monitor's texts. The window shows the Portuguese ones whatever the
// interface language; the messages come in Chinese or English.

inline constexpr const char16_t *kMonitorCaption = u"LAN Monitor";
inline constexpr const char16_t *kMonitorGroup = u"LAN Monitor";
inline constexpr const char16_t *kMonitorStart = u"Iniciar";
inline constexpr const char16_t *kMonitorStop = u"Parar";
inline constexpr const char16_t *kMonitorReturn = u"Retornar";

// The label beside each lamp.
inline constexpr std::array<const char16_t *, kLampCount> kLampLabels = {
    u"Recuperação Automática",
    u"Erro Fatal",
    u"Ocupada",
    u"Sensor Pouco Papel",
    u"Gaveta Aberta",
    u"Avanço de Papel",
    u"Guilhotina",
    u"Tampa Aberta",
    u"Sem Papel",
    u"Online",
};

// Start, when the monitor follows the printer IP.
inline constexpr const char16_t *kMonitorOpenChinese = u"网络监控已打开！";
inline constexpr const char16_t *kMonitorOpenEnglish = u"Network Monitoring is open!";
// The worker connected.
inline constexpr const char16_t *kMonitorConnectedChinese = u"网络监控: 连接成功,正在监控！";
inline constexpr const char16_t *kMonitorConnectedEnglish =
    u"Network monitoring connection is successful, are monitoring!";
// The worker ended.
inline constexpr const char16_t *kMonitorQuitChinese = u"网络监控已退出";
inline constexpr const char16_t *kMonitorQuitEnglish = u"Network monitoring has quit!";
