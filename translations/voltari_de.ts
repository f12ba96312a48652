<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="Charging">
        <source></source>
        <translation>Lädt</translation>
    </message>
    <message id="Power adapter">
        <source></source>
        <translation>Netzteil</translation>
    </message>
    <message id="On battery">
        <source></source>
        <translation>Akkubetrieb</translation>
    </message>
    <message id="Could not open system confirmation">
        <source></source>
        <translation>Systembestätigung konnte nicht geöffnet werden</translation>
    </message>
    <message id="Change cancelled">
        <source></source>
        <translation>Änderung abgebrochen</translation>
    </message>
    <message id="Could not change mode">
        <source></source>
        <translation>Modus konnte nicht geändert werden</translation>
    </message>
    <message id="collected %d sec / 20 sec">
        <source></source>
        <translation>%d s von 20 s erfasst</translation>
    </message>
    <message id="average over 20 sec">
        <source></source>
        <translation>Mittel über 20 s</translation>
    </message>
    <message id="W">
        <source></source>
        <extracomment>The symbol of the watt, the unit of power, shown after a number.</extracomment>
        <translation>W</translation>
    </message>
    <message id="Battery %d percent, %@">
        <source></source>
        <translation>Akku %d Prozent, %@</translation>
    </message>
    <message id="No answer in time; the outcome of the change is unknown">
        <source></source>
        <translation>Keine rechtzeitige Antwort; das Ergebnis der Änderung ist unbekannt</translation>
    </message>
    <message id="No battery">
        <source></source>
        <translation>Kein Akku</translation>
    </message>
    <message id="Interrupted; the outcome of the change is unknown">
        <source></source>
        <translation>Unterbrochen; das Ergebnis der Änderung ist unbekannt</translation>
    </message>
    <message id="%lld">
        <source></source>
        <translation>%lld</translation>
    </message>
    <message id="Gathering data…">
        <source></source>
        <translation>Daten werden gesammelt …</translation>
    </message>
    <message id="Battery">
        <source></source>
        <extracomment>voltari-cli row: the power into (+) or out of (-) the battery.</extracomment>
        <translation>Akku</translation>
    </message>
    <message id="Battery is fully charged">
        <source></source>
        <translation>Akku ist vollständig geladen</translation>
    </message>
    <message id="Calculating time…">
        <source></source>
        <translation>Zeit wird berechnet …</translation>
    </message>
    <message id="Until fully charged">
        <source></source>
        <translation>Bis vollständig geladen</translation>
    </message>
    <message id="Not charging">
        <source></source>
        <translation>Wird nicht geladen</translation>
    </message>
    <message id="From battery">
        <source></source>
        <translation>Aus dem Akku</translation>
    </message>
    <message id="To battery">
        <source></source>
        <translation>In den Akku</translation>
    </message>
    <message id="Mac power usage">
        <source></source>
        <translation>Leistungsaufnahme des Mac</translation>
    </message>
    <message id="System power usage">
        <source></source>
        <translation>Leistungsaufnahme des Systems</translation>
    </message>
    <message id="Charger rated at %@">
        <source></source>
        <extracomment>%@ is the charger&apos;s rated power with its unit, such as &quot;65 W&quot;.</extracomment>
        <translation>Netzteil mit %@ Nennleistung</translation>
    </message>
    <message id="less than 0.01 W">
        <source></source>
        <translation>weniger als 0,01 W</translation>
    </message>
    <message id="Charger output">
        <source></source>
        <translation>Leistung des Netzteils</translation>
    </message>
    <message id="Power">
        <source></source>
        <translation>Leistung</translation>
    </message>
    <message id="App energy usage">
        <source></source>
        <translation>Energieverbrauch der Anwendungen</translation>
    </message>
    <message id="Temperature">
        <source></source>
        <translation>Temperatur</translation>
    </message>
    <message id="Low Power Mode">
        <source></source>
        <translation>Stromsparmodus</translation>
    </message>
    <message id="Battery Settings">
        <source></source>
        <translation>Energieeinstellungen</translation>
    </message>
    <message id="Settings">
        <source></source>
        <translation>Einstellungen</translation>
    </message>
    <message id="Voltari Preview">
        <source></source>
        <translation>Voltari-Vorschau</translation>
    </message>
    <message id="Voltari Settings">
        <source></source>
        <translation>Voltari-Einstellungen</translation>
    </message>
    <message id="Show Percentage in Menu Bar">
        <source></source>
        <translation>Prozentwert in der Leiste anzeigen</translation>
    </message>
    <message id="Show Power Usage in Menu Bar">
        <source></source>
        <translation>Leistungsaufnahme in der Leiste anzeigen</translation>
    </message>
    <message id="Highlight Battery Drain in Yellow">
        <source></source>
        <translation>Akkuentladung gelb hervorheben</translation>
    </message>
    <message id="Launch at Login">
        <source></source>
        <translation>Bei der Anmeldung starten</translation>
    </message>
    <message id="Temperature Unit">
        <source></source>
        <translation>Temperatureinheit</translation>
    </message>
    <message id="Quit Voltari">
        <source></source>
        <translation>Voltari beenden</translation>
    </message>
    <message id="Approval required in System Settings">
        <source></source>
        <translation>Freigabe in den Einstellungen erforderlich</translation>
    </message>
    <message id="Version">
        <source></source>
        <translation>Version</translation>
    </message>
    <message id="Open Dashboard">
        <source></source>
        <translation>Übersicht öffnen</translation>
    </message>
    <message id="Settings…">
        <source></source>
        <translation>Einstellungen …</translation>
    </message>
    <message id="Usage:">
        <source></source>
        <extracomment>Starts the --help text, followed by the program&apos;s name and its options.</extracomment>
        <translation>Aufruf:</translation>
    </message>
    <message id="Shows the battery and the system's power draw in the panel; a click opens the dashboard.">
        <source></source>
        <translation>Zeigt den Akku und die Leistungsaufnahme des Systems in der Leiste; ein Klick öffnet die Übersicht.</translation>
    </message>
    <message id="also open the dashboard in a window">
        <source></source>
        <extracomment>--help: what the option --preview-window does.</extracomment>
        <translation>die Übersicht zusätzlich in einem Fenster öffnen</translation>
    </message>
    <message id="print the version, then exit">
        <source></source>
        <extracomment>--help: what the option --version does.</extracomment>
        <translation>die Version ausgeben und beenden</translation>
    </message>
    <message id="print this help, then exit">
        <source></source>
        <extracomment>--help: what the option --help does.</extracomment>
        <translation>diese Hilfe ausgeben und beenden</translation>
    </message>
    <message id="Could not change mode: %@">
        <source></source>
        <translation>Modus konnte nicht geändert werden: %@</translation>
    </message>
    <message id="Shows the battery, the system's power draw and the applications drawing the most power, refreshed every 2 seconds.">
        <source></source>
        <translation>Zeigt den Akku, die Leistungsaufnahme des Systems und die Anwendungen mit dem höchsten Verbrauch, alle 2 Sekunden aktualisiert.</translation>
    </message>
    <message id="one JSON object per refresh">
        <source></source>
        <extracomment>voltari-cli --help: what the option --json does.</extracomment>
        <translation>ein JSON-Objekt je Aktualisierung</translation>
    </message>
    <message id="stop after N refreshes">
        <source></source>
        <extracomment>voltari-cli --help: what --count N does; keep the N, the option&apos;s value.</extracomment>
        <translation>nach N Aktualisierungen beenden</translation>
    </message>
    <message id="read DIR in place of /sys">
        <source></source>
        <extracomment>voltari-cli --help: what --sysfs-root DIR does; keep the DIR, the option&apos;s value, and /sys.</extracomment>
        <translation>DIR statt /sys lesen</translation>
    </message>
    <message id="switch the low power mode on or off, then exit">
        <source></source>
        <extracomment>voltari-cli --help: what --low-power-mode on|off does.</extracomment>
        <translation>den Stromsparmodus ein- oder ausschalten und beenden</translation>
    </message>
    <message id="--count needs a number">
        <source></source>
        <translation>--count braucht eine Zahl</translation>
    </message>
    <message id="--count needs a whole number of at least 1">
        <source></source>
        <translation>--count braucht eine ganze Zahl ab 1</translation>
    </message>
    <message id="--sysfs-root needs a directory">
        <source></source>
        <translation>--sysfs-root braucht einen Ordner</translation>
    </message>
    <message id="--low-power-mode needs on or off">
        <source></source>
        <translation>--low-power-mode braucht on oder off</translation>
    </message>
    <message id="unknown option: %@">
        <source></source>
        <extracomment>%@ is the option as given on the command line.</extracomment>
        <translation>unbekannte Option: %@</translation>
    </message>
    <message id="Charge">
        <source></source>
        <extracomment>voltari-cli row: the battery&apos;s charge level.</extracomment>
        <translation>Ladestand</translation>
    </message>
    <message id="Time to full">
        <source></source>
        <extracomment>voltari-cli row: the time until the battery is full.</extracomment>
        <translation>Zeit bis voll</translation>
    </message>
    <message id="System">
        <source></source>
        <extracomment>voltari-cli row: the power the whole system draws.</extracomment>
        <translation>System</translation>
    </message>
    <message id="Charger">
        <source></source>
        <extracomment>voltari-cli row: the power the charger delivers.</extracomment>
        <translation>Netzteil</translation>
    </message>
    <message id="Charger rating">
        <source></source>
        <extracomment>voltari-cli row: the charger&apos;s rated power.</extracomment>
        <translation>Nennleistung</translation>
    </message>
    <message id="Low power mode">
        <source></source>
        <extracomment>voltari-cli: the low power mode&apos;s row, its value &quot;on&quot; or &quot;off&quot;.</extracomment>
        <translation>Stromsparmodus</translation>
    </message>
    <message id="on">
        <source></source>
        <extracomment>voltari-cli: the low power mode is switched on.</extracomment>
        <translation>an</translation>
    </message>
    <message id="off">
        <source></source>
        <translation>aus</translation>
    </message>
    <message id="Top applications, %@">
        <source></source>
        <extracomment>voltari-cli: heads the list of applications; %@ says how long the figures were collected.</extracomment>
        <translation>Anwendungen mit dem höchsten Verbrauch, %@</translation>
    </message>
    <message id="cannot write the output: %@">
        <source></source>
        <extracomment>%@ is the system&apos;s reason, such as &quot;No space left on device&quot;.</extracomment>
        <translation>Ausgabe kann nicht geschrieben werden: %@</translation>
    </message>
    <message id="Low power mode is on">
        <source></source>
        <translation>Stromsparmodus ist an</translation>
    </message>
    <message id="Low power mode is off">
        <source></source>
        <translation>Stromsparmodus ist aus</translation>
    </message>
</context>
</TS>
