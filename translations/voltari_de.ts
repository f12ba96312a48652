<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="Charging">
        <source></source>
        <extracomment>The battery&apos;s state: connected to power and charging.
----------
voltari-cli history: the state column, the battery was charging.</extracomment>
        <translation>Lädt</translation>
    </message>
    <message id="Power adapter">
        <source></source>
        <extracomment>The battery&apos;s state: running on the power adapter without charging.</extracomment>
        <translation>Netzteil</translation>
    </message>
    <message id="On battery">
        <source></source>
        <extracomment>The battery&apos;s state: running on the battery.
----------
voltari-cli history: the state column, the laptop ran on its battery.</extracomment>
        <translation>Akkubetrieb</translation>
    </message>
    <message id="Could not open system confirmation">
        <source></source>
        <extracomment>The low power mode: the system&apos;s authorization prompt could not be opened.</extracomment>
        <translation>Systembestätigung konnte nicht geöffnet werden</translation>
    </message>
    <message id="Change cancelled">
        <source></source>
        <extracomment>The low power mode: the user cancelled the authorization prompt.</extracomment>
        <translation>Änderung abgebrochen</translation>
    </message>
    <message id="Could not change mode">
        <source></source>
        <extracomment>The low power mode could not be switched.</extracomment>
        <translation>Modus konnte nicht geändert werden</translation>
    </message>
    <message id="collected %d sec / 20 sec">
        <source></source>
        <extracomment>The applications&apos; figures so far: %d is how many of the 20 seconds are collected.</extracomment>
        <translation>%d s von 20 s erfasst</translation>
    </message>
    <message id="average over 20 sec">
        <source></source>
        <extracomment>The applications&apos; figures: each is the mean over the last 20 seconds.</extracomment>
        <translation>Mittel über 20 s</translation>
    </message>
    <message id="W">
        <source></source>
        <extracomment>The symbol of the watt, the unit of power, shown after a number.</extracomment>
        <translation>W</translation>
    </message>
    <message id="Battery %d percent, %@">
        <source></source>
        <extracomment>Read by screen readers for the panel item: %d is the charge level, %@ the battery&apos;s state.</extracomment>
        <translation>Akku %d Prozent, %@</translation>
    </message>
    <message id="No answer in time; the outcome of the change is unknown">
        <source></source>
        <extracomment>The low power mode: the system did not answer in time, so the mode may or may not have changed.</extracomment>
        <translation>Keine rechtzeitige Antwort; das Ergebnis der Änderung ist unbekannt</translation>
    </message>
    <message id="No battery">
        <source></source>
        <translation>Kein Akku</translation>
    </message>
    <message id="Interrupted; the outcome of the change is unknown">
        <source></source>
        <extracomment>voltari-cli: a signal ended the low power mode change before the system answered.</extracomment>
        <translation>Unterbrochen; das Ergebnis der Änderung ist unbekannt</translation>
    </message>
    <message id="%lld">
        <source></source>
        <extracomment>The rank (1 to 5) before an application; change only to write the number differently.</extracomment>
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
        <extracomment>Followed on the next line by the time left, such as &quot;1 hour, 5 minutes&quot;.</extracomment>
        <translation>Bis vollständig geladen</translation>
    </message>
    <message id="Not charging">
        <source></source>
        <translation>Wird nicht geladen</translation>
    </message>
    <message id="From battery">
        <source></source>
        <extracomment>Card title: the power flowing out of the battery.</extracomment>
        <translation>Aus dem Akku</translation>
    </message>
    <message id="To battery">
        <source></source>
        <extracomment>Card title: the power flowing into the battery.</extracomment>
        <translation>In den Akku</translation>
    </message>
    <message id="Mac power usage">
        <source></source>
        <extracomment>Card title: the whole computer&apos;s power draw, on a Mac.</extracomment>
        <translation>Leistungsaufnahme des Mac</translation>
    </message>
    <message id="System power usage">
        <source></source>
        <extracomment>Card title: the whole computer&apos;s power draw.</extracomment>
        <translation>Leistungsaufnahme des Systems</translation>
    </message>
    <message id="Charger rated at %@">
        <source></source>
        <extracomment>%@ is the charger&apos;s rated power with its unit, such as &quot;65 W&quot;.</extracomment>
        <translation>Netzteil mit %@ Nennleistung</translation>
    </message>
    <message id="less than 0.01 W">
        <source></source>
        <extracomment>An application&apos;s power when it is above zero but rounds to 0.00 W.</extracomment>
        <translation>weniger als 0,01 W</translation>
    </message>
    <message id="Charger output">
        <source></source>
        <translation>Leistung des Netzteils</translation>
    </message>
    <message id="Power">
        <source></source>
        <extracomment>Heads the dashboard section with the power readings.
----------
voltari-cli history: heads the system power column.</extracomment>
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
        <extracomment>The switch for the power profile &quot;power saver&quot;.</extracomment>
        <translation>Stromsparmodus</translation>
    </message>
    <message id="Battery Settings">
        <source></source>
        <extracomment>Button: opens the desktop&apos;s own power settings.</extracomment>
        <translation>Energieeinstellungen</translation>
    </message>
    <message id="Settings">
        <source></source>
        <extracomment>Button: opens Voltari&apos;s settings window.</extracomment>
        <translation>Einstellungen</translation>
    </message>
    <message id="Voltari Preview">
        <source></source>
        <extracomment>Title of the window --preview-window opens.</extracomment>
        <translation>Voltari-Vorschau</translation>
    </message>
    <message id="Voltari Settings">
        <source></source>
        <translation>Voltari-Einstellungen</translation>
    </message>
    <message id="Show Percentage in Menu Bar">
        <source></source>
        <extracomment>Switch: the charge level beside the menu bar&apos;s battery glyph (macOS).</extracomment>
        <translation>Prozentwert in der Leiste anzeigen</translation>
    </message>
    <message id="Show Power Usage in Menu Bar">
        <source></source>
        <extracomment>Switch: the system&apos;s watts beside the menu bar&apos;s battery glyph (macOS).</extracomment>
        <translation>Leistungsaufnahme in der Leiste anzeigen</translation>
    </message>
    <message id="Highlight Battery Drain in Yellow">
        <source></source>
        <extracomment>Switch: the panel label turns yellow while the battery drains although the charger is connected.</extracomment>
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
        <extracomment>Under &quot;Launch at Login&quot;: the system must allow Voltari to start at login first.</extracomment>
        <translation>Freigabe in den Einstellungen erforderlich</translation>
    </message>
    <message id="Version">
        <source></source>
        <extracomment>Before the version number in the settings window&apos;s footer, as in &quot;Version 0.1.0&quot;.</extracomment>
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
    <message id="Time remaining">
        <source></source>
        <extracomment>Over the time the battery lasts at the present draw, such as &quot;2 hours, 5 minutes&quot;.</extracomment>
        <translation>Verbleibende Zeit</translation>
    </message>
    <message id="Not measured">
        <source></source>
        <extracomment>The charger card&apos;s value on a laptop that has no sensor for the charger&apos;s output.</extracomment>
        <translation>Nicht gemessen</translation>
    </message>
    <message id="Needs power-profiles-daemon, which is not running">
        <source></source>
        <extracomment>Under the low power mode switch: the service that switches it is not installed or not running.</extracomment>
        <translation>Benötigt power-profiles-daemon, der nicht läuft</translation>
    </message>
    <message id="Cannot reach the system's services">
        <source></source>
        <extracomment>Under the low power mode switch: the system bus cannot be reached.</extracomment>
        <translation>Die Systemdienste sind nicht erreichbar</translation>
    </message>
    <message id="Not allowed to change the power mode">
        <source></source>
        <translation>Keine Berechtigung, den Energiemodus zu ändern</translation>
    </message>
    <message id="Show Percentage in Panel">
        <source></source>
        <extracomment>Switch: the charge level beside the panel&apos;s battery glyph.</extracomment>
        <translation>Prozentwert in der Leiste anzeigen</translation>
    </message>
    <message id="Show Power Usage in Panel">
        <source></source>
        <extracomment>Switch: the system&apos;s watts beside the panel&apos;s battery glyph.</extracomment>
        <translation>Leistungsaufnahme in der Leiste anzeigen</translation>
    </message>
    <message id="This panel shows the icon only: see voltari-cli --status-line.">
        <source></source>
        <extracomment>Under the two switches, where the panel draws the tray icon without its text (XFCE, Plasma, waybar). &quot;voltari-cli --status-line&quot; is a command: keep it as it is.</extracomment>
        <translation>Diese Leiste zeigt nur das Symbol: siehe voltari-cli --status-line.</translation>
    </message>
    <message id="Usage:">
        <source></source>
        <extracomment>Starts the --help text, followed by the program&apos;s name and its options.</extracomment>
        <translation>Aufruf:</translation>
    </message>
    <message id="Shows the battery and the system's power draw in the panel; a click opens the dashboard.">
        <source></source>
        <extracomment>voltari --help: what the program does.</extracomment>
        <translation>Zeigt den Akku und die Leistungsaufnahme des Systems in der Leiste; ein Klick öffnet die Übersicht.</translation>
    </message>
    <message id="also open the dashboard in a window">
        <source></source>
        <extracomment>--help: what the option --preview-window does.</extracomment>
        <translation>die Übersicht zusätzlich in einem Fenster öffnen</translation>
    </message>
    <message id="print the version, then exit">
        <source></source>
        <extracomment>--help: what the option --version does.
----------
voltari-cli --help: what --version does.</extracomment>
        <translation>die Version ausgeben und beenden</translation>
    </message>
    <message id="print this help, then exit">
        <source></source>
        <extracomment>--help: what the option --help does.
----------
voltari-cli --help: what --help does.</extracomment>
        <translation>diese Hilfe ausgeben und beenden</translation>
    </message>
    <message id="Could not change mode: %@">
        <source></source>
        <extracomment>%@ is the power profiles daemon&apos;s or the system&apos;s own reason, in English.</extracomment>
        <translation>Modus konnte nicht geändert werden: %@</translation>
    </message>
    <message id="Shows the battery, the system's power draw and the applications drawing the most power, refreshed every 2 seconds.">
        <source></source>
        <extracomment>voltari-cli --help: what the program does.</extracomment>
        <translation>Zeigt den Akku, die Leistungsaufnahme des Systems und die Anwendungen mit dem höchsten Verbrauch, alle 2 Sekunden aktualisiert.</translation>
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
    <message id="--count needs a whole number of at least 1">
        <source></source>
        <extracomment>voltari-cli: the value of --count is missing or not a whole number from 1 up.</extracomment>
        <translation>--count braucht eine ganze Zahl ab 1</translation>
    </message>
    <message id="--sysfs-root needs a directory">
        <source></source>
        <extracomment>voltari-cli: --sysfs-root was given without its value.</extracomment>
        <translation>--sysfs-root braucht einen Ordner</translation>
    </message>
    <message id="--low-power-mode needs on or off">
        <source></source>
        <extracomment>voltari-cli: keep &quot;on&quot; and &quot;off&quot;, the values the option takes.</extracomment>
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
        <extracomment>voltari-cli row: the time until the battery is full (or reaches its charge limit).</extracomment>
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
        <extracomment>voltari-cli: the low power mode&apos;s row, its value &quot;on&quot;, &quot;off&quot; or &quot;unavailable&quot;.</extracomment>
        <translation>Stromsparmodus</translation>
    </message>
    <message id="on">
        <source></source>
        <extracomment>voltari-cli: the low power mode is switched on.</extracomment>
        <translation>an</translation>
    </message>
    <message id="off">
        <source></source>
        <extracomment>voltari-cli: the low power mode is switched off.</extracomment>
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
        <extracomment>voltari-cli: the outcome of --low-power-mode on.</extracomment>
        <translation>Stromsparmodus ist an</translation>
    </message>
    <message id="Low power mode is off">
        <source></source>
        <extracomment>voltari-cli: the outcome of --low-power-mode off.</extracomment>
        <translation>Stromsparmodus ist aus</translation>
    </message>
    <message id="one line per refresh for a panel: the tray label's text">
        <source></source>
        <extracomment>voltari-cli --help: what --status-line does.</extracomment>
        <translation>eine Zeile je Aktualisierung für eine Leiste: der Text des Leistensymbols</translation>
    </message>
    <message id="one JSON object per refresh for waybar's custom module">
        <source></source>
        <extracomment>voltari-cli --help: what --waybar does; waybar is a program&apos;s name.</extracomment>
        <translation>ein JSON-Objekt je Aktualisierung für das Custom-Modul von waybar</translation>
    </message>
    <message id="--format needs a text with fields such as {level}">
        <source></source>
        <extracomment>voltari-cli: keep &quot;--format&quot; and &quot;{level}&quot; as they are.</extracomment>
        <translation>--format braucht einen Text mit Feldern wie {level}</translation>
    </message>
    <message id="Time left">
        <source></source>
        <extracomment>voltari-cli row: how long the charge lasts at the present draw.</extracomment>
        <translation>Verbleibend</translation>
    </message>
    <message id="History…">
        <source></source>
        <translation>Verlauf …</translation>
    </message>
    <message id="Voltari History">
        <source></source>
        <translation>Voltari-Verlauf</translation>
    </message>
    <message id="History">
        <source></source>
        <translation>Verlauf</translation>
    </message>
    <message id="Asleep">
        <source></source>
        <extracomment>The history chart: a sleep, in its tinted band and in the legend.</extracomment>
        <translation>Ruhemodus</translation>
    </message>
    <message id="Not running">
        <source></source>
        <extracomment>The history&apos;s gap while Voltari was not running.</extracomment>
        <translation>Nicht aktiv</translation>
    </message>
    <message id="System power">
        <source></source>
        <translation>Systemleistung</translation>
    </message>
    <message id="%1 Wh">
        <source></source>
        <extracomment>Watt-hours, after a number.</extracomment>
        <translation>%1 Wh</translation>
    </message>
    <message id="%1 W">
        <source></source>
        <translation>%1 W</translation>
    </message>
    <message id="Nothing recorded in this range yet">
        <source></source>
        <translation>In diesem Zeitraum wurde noch nichts aufgezeichnet</translation>
    </message>
    <message id="%1 from the battery · %2 on average · %3 on battery">
        <source></source>
        <extracomment>The history&apos;s summary: energy from the battery, the average draw, the time on battery.</extracomment>
        <translation>%1 aus dem Akku · %2 im Mittel · %3 im Akkubetrieb</translation>
    </message>
    <message id="Other">
        <source></source>
        <translation>Andere</translation>
    </message>
    <message id="No application energy recorded in this range">
        <source></source>
        <translation>In diesem Zeitraum wurde kein Energieverbrauch von Anwendungen aufgezeichnet</translation>
    </message>
    <message id="%1 of design capacity">
        <source></source>
        <extracomment>Battery wear: the capacity a full charge holds now against the design capacity.</extracomment>
        <translation>%1 der Nennkapazität</translation>
    </message>
    <message id="(%1 of %2 Wh)">
        <source></source>
        <extracomment>The battery&apos;s full and design capacity, e.g. &quot;(52.3 of 57.0 Wh)&quot;.</extracomment>
        <translation>(%1 von %2 Wh)</translation>
    </message>
    <message id="%1 cycles">
        <source></source>
        <extracomment>The battery&apos;s charge cycles so far, &quot;218 cycles&quot;.</extracomment>
        <translation>%1 Ladezyklen</translation>
    </message>
    <message id="%1 points in %2 days">
        <source></source>
        <extracomment>The change of the battery&apos;s capacity over the days recorded, e.g. &quot;−0.4 points in 6 days&quot;.</extracomment>
        <translation>%1 Prozentpunkte in %2 Tagen</translation>
    </message>
    <message id="The battery reports no wear figures">
        <source></source>
        <translation>Der Akku meldet keine Verschleißwerte</translation>
    </message>
    <message id="1 h">
        <source></source>
        <extracomment>The history&apos;s ranges: the last hour, day, week and 30 days.</extracomment>
        <translation>1 Std.</translation>
    </message>
    <message id="24 h">
        <source></source>
        <translation>24 Std.</translation>
    </message>
    <message id="7 d">
        <source></source>
        <translation>7 Tage</translation>
    </message>
    <message id="Energy by app">
        <source></source>
        <extracomment>Heads the table of the energy each application used in the range.</extracomment>
        <translation>Energie nach Anwendung</translation>
    </message>
    <message id="Battery health">
        <source></source>
        <extracomment>The battery&apos;s wear: its capacity now against its design capacity.</extracomment>
        <translation>Akkuzustand</translation>
    </message>
    <message id="the energy each application used, and the level and power, since a time back from now or an ISO 8601 date (default 24h)">
        <source></source>
        <extracomment>voltari-cli --help: the history command; keep &quot;24h&quot; and &quot;ISO 8601&quot;.</extracomment>
        <translation>die Energie jeder Anwendung sowie Ladestand und Leistung seit einer Zeitspanne bis jetzt oder einem Datum nach ISO&#xa0;8601 (Vorgabe 24h)</translation>
    </message>
    <message id="history takes --json or --csv, not both">
        <source></source>
        <extracomment>voltari-cli history: keep &quot;--json&quot; and &quot;--csv&quot;, the options&apos; names.</extracomment>
        <translation>history nimmt --json oder --csv, nicht beides</translation>
    </message>
    <message id="unknown history option: %@">
        <source></source>
        <extracomment>voltari-cli history: %@ is the option as given on the command line.</extracomment>
        <translation>unbekannte Option für history: %@</translation>
    </message>
    <message id="%1 h %2 min">
        <source></source>
        <extracomment>voltari-cli history: hours and minutes, &quot;7 h 5 min&quot;.</extracomment>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message id="History from %1 to %2">
        <source></source>
        <extracomment>voltari-cli history: the first line; %1 and %2 are the range&apos;s local start and end times.</extracomment>
        <translation>Verlauf vom %1 bis %2</translation>
    </message>
    <message id="Drawn from the battery">
        <source></source>
        <extracomment>voltari-cli history row: the energy taken from the battery over the range.</extracomment>
        <translation>Dem Akku entnommen</translation>
    </message>
    <message id="Average draw">
        <source></source>
        <extracomment>voltari-cli history row: the system&apos;s mean power over the time recorded.</extracomment>
        <translation>Mittlere Leistung</translation>
    </message>
    <message id="%1 of %2 recorded">
        <source></source>
        <extracomment>voltari-cli history: the time on battery (%1) against all the time recorded (%2), &quot;7 h 5 min of 16 h 24 min recorded&quot;.</extracomment>
        <translation>%1 von %2 aufgezeichnet</translation>
    </message>
    <message id="Time on battery">
        <source></source>
        <extracomment>voltari-cli history row: how long the laptop ran on its battery in the range.</extracomment>
        <translation>Zeit im Akkubetrieb</translation>
    </message>
    <message id="%1 of design">
        <source></source>
        <extracomment>voltari-cli history: the battery&apos;s capacity now against its design capacity, &quot;91.5 % of design&quot;.</extracomment>
        <translation>%1 der Nennkapazität</translation>
    </message>
    <message id="Share">
        <source></source>
        <extracomment>voltari-cli history: heads the column of each application&apos;s share of the energy.</extracomment>
        <translation>Anteil</translation>
    </message>
    <message id="(nothing recorded)">
        <source></source>
        <extracomment>voltari-cli history: in place of the applications when the range holds none.</extracomment>
        <translation>(nichts aufgezeichnet)</translation>
    </message>
    <message id="Other applications">
        <source></source>
        <extracomment>voltari-cli history: the applications beyond the stored number, kept together as one row.</extracomment>
        <translation>Andere Anwendungen</translation>
    </message>
    <message id="Level and power">
        <source></source>
        <extracomment>voltari-cli history: heads the battery level and system power over the range.</extracomment>
        <translation>Ladestand und Leistung</translation>
    </message>
    <message id="asleep">
        <source></source>
        <extracomment>voltari-cli history: a gap in the recording while the computer slept.</extracomment>
        <translation>Ruhemodus</translation>
    </message>
    <message id="not running">
        <source></source>
        <extracomment>voltari-cli history: a gap in the recording while the tray application was not running.</extracomment>
        <translation>nicht aktiv</translation>
    </message>
    <message id="%1 to %2">
        <source></source>
        <extracomment>voltari-cli history: a gap&apos;s local start and end, &quot;2026-12-17 23:30 to 2026-12-18 07:00&quot;.</extracomment>
        <translation>%1 bis %2</translation>
    </message>
    <message id="--since needs 90m, 24h, 7d or an ISO 8601 date in the past, not %@">
        <source></source>
        <extracomment>voltari-cli history: a bad --since value (%@, in quotes); the option and the examples stay as written.</extracomment>
        <translation>--since braucht 90m, 24h, 7d oder ein vergangenes Datum nach ISO 8601, nicht %@</translation>
    </message>
    <message id="%@: no history recorded yet">
        <source></source>
        <extracomment>voltari-cli history: the history file (%@) does not exist yet.</extracomment>
        <translation>%@: noch kein Verlauf aufgezeichnet</translation>
    </message>
    <message id="Charger connected">
        <source></source>
        <extracomment>The history chart&apos;s legend: the charge is filled where the charger was connected.</extracomment>
        <translation>Netzteil angeschlossen</translation>
    </message>
    <message id="Voltari not running">
        <source></source>
        <extracomment>The history chart&apos;s legend: the hatched band while Voltari was not running.</extracomment>
        <translation>Voltari lief nicht</translation>
    </message>
    <message id="No charge or power readings in this range">
        <source></source>
        <extracomment>The history chart when the range holds no charge level and no power reading.</extracomment>
        <translation>Keine Lade- oder Leistungswerte in diesem Zeitraum</translation>
    </message>
    <message id="%1 mWh">
        <source></source>
        <extracomment>Milliwatt-hours (a thousandth of a watt-hour), after a number.</extracomment>
        <translation>%1 mWh</translation>
    </message>
    <message id="on the charger">
        <source></source>
        <extracomment>In place of a sleep&apos;s drain when the charger was connected around it.</extracomment>
        <translation>am Netzteil</translation>
    </message>
    <message id="%1/h">
        <source></source>
        <extracomment>A figure per hour, as in &quot;0.3%/h&quot;.</extracomment>
        <translation>%1/h</translation>
    </message>
    <message id="No battery or power readings in this range, only the applications' energy">
        <source></source>
        <extracomment>The history&apos;s summary when the range holds the applications&apos; energy but no charge or power reading.</extracomment>
        <translation>Keine Akku- oder Leistungswerte in diesem Zeitraum, nur die Energie der Anwendungen</translation>
    </message>
    <message id="No battery · %1 on average over %2 recorded">
        <source></source>
        <extracomment>The history&apos;s summary without a battery: the average draw and the time recorded.</extracomment>
        <translation>Kein Akku · %1 im Mittel über %2 aufgezeichnet</translation>
    </message>
    <message id="%1 on average">
        <source></source>
        <extracomment>The history: the mean drain over the range&apos;s sleeps, &quot;0.4%/h on average&quot;.</extracomment>
        <translation>%1 im Mittel</translation>
    </message>
    <message id="30 d">
        <source></source>
        <translation>30 Tage</translation>
    </message>
    <message id="Drain while asleep">
        <source></source>
        <extracomment>Heads what the battery lost during each sleep in the history&apos;s range.</extracomment>
        <translation>Entladung im Ruhemodus</translation>
    </message>
    <message id="the readings for Prometheus, in its text format, once per refresh">
        <source></source>
        <extracomment>voltari-cli --help: what --openmetrics does; Prometheus is a program&apos;s name.</extracomment>
        <translation>die Messwerte für Prometheus in seinem Textformat, einmal je Aktualisierung</translation>
    </message>
    <message id="write them into FILE on every refresh, for node_exporter">
        <source></source>
        <extracomment>voltari-cli --help: what --textfile FILE does; keep FILE, and node_exporter, a program&apos;s name.</extracomment>
        <translation>sie bei jeder Aktualisierung in FILE schreiben, für node_exporter</translation>
    </message>
    <message id="series of their own for N applications, one for the rest (default 10)">
        <source></source>
        <extracomment>voltari-cli --help: what --top N does; keep the N.</extracomment>
        <translation>eigene Reihen für N Anwendungen, eine für den Rest (Standard 10)</translation>
    </message>
    <message id="every user's applications, not only yours (as root only)">
        <source></source>
        <extracomment>voltari-cli --help: what --all-users does; root is the system&apos;s administrator account.</extracomment>
        <translation>die Anwendungen aller Benutzer, nicht nur Ihre (nur als root)</translation>
    </message>
    <message id="--textfile needs a file">
        <source></source>
        <extracomment>voltari-cli: --textfile was given without its value.</extracomment>
        <translation>--textfile braucht eine Datei</translation>
    </message>
    <message id="--top needs a whole number from 0 to 1000">
        <source></source>
        <extracomment>voltari-cli: the value of --top is not a whole number from 0 to 1000.</extracomment>
        <translation>--top braucht eine ganze Zahl von 0 bis 1000</translation>
    </message>
    <message id="--openmetrics and --textfile take no --json, --status-line, --waybar, --format or --low-power-mode">
        <source></source>
        <extracomment>voltari-cli: keep the options&apos; names as they are.</extracomment>
        <translation>--openmetrics und --textfile gehen nicht mit --json, --status-line, --waybar, --format oder --low-power-mode</translation>
    </message>
    <message id="--all-users needs root">
        <source></source>
        <extracomment>voltari-cli: --all-users was given by a user other than root.</extracomment>
        <translation>--all-users geht nur als root</translation>
    </message>
    <message id="cannot write %1: %2">
        <source></source>
        <extracomment>voltari-cli --textfile: %1 is the file, %2 the system&apos;s reason, such as &quot;Permission denied&quot;.</extracomment>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message id="Battery low: %@">
        <source></source>
        <extracomment>Notification title; %@ is the charge level, such as &quot;10 %&quot;.</extracomment>
        <translation>Akku schwach: %@</translation>
    </message>
    <message id="About %@ left. Connect the charger soon.">
        <source></source>
        <translation>Noch etwa %@. Bald das Ladegerät anschließen.</translation>
    </message>
    <message id="Connect the charger soon.">
        <source></source>
        <extracomment>Notification text under &quot;Battery low&quot; when the time left is not known yet.</extracomment>
        <translation>Bald das Ladegerät anschließen.</translation>
    </message>
    <message id="%1 has drawn %2 for %3 minutes">
        <source></source>
        <extracomment>Notification title: %1 is an application, %2 its average power such as &quot;9 W&quot;, %3 the minutes.</extracomment>
        <translation>%1 hat %3 Minuten lang %2 verbraucht</translation>
    </message>
    <message id="Far more than it usually draws on battery.">
        <source></source>
        <extracomment>Notification text under &quot;Firefox has drawn 9 W for 10 minutes&quot;.</extracomment>
        <translation>Weit mehr, als es im Akkubetrieb sonst verbraucht.</translation>
    </message>
    <message id="Show Dashboard">
        <source></source>
        <extracomment>Notification button: opens Voltari&apos;s dashboard with the applications drawing the most power.</extracomment>
        <translation>Übersicht öffnen</translation>
    </message>
    <message id="Charged to %@">
        <source></source>
        <extracomment>Notification title; %@ is the charge limit, such as &quot;80 %&quot;.</extracomment>
        <translation>Auf %@ geladen</translation>
    </message>
    <message id="Charging stops here to protect the battery.">
        <source></source>
        <extracomment>Notification text under &quot;Charged to 80 %&quot;.</extracomment>
        <translation>Das Laden endet hier, um den Akku zu schonen.</translation>
    </message>
    <message id="Held at %@ to protect the battery">
        <source></source>
        <extracomment>The battery&apos;s state on the charger at its charge limit; %@ is the limit, such as &quot;80 %&quot;.</extracomment>
        <translation>Bei %@ gehalten, um den Akku zu schonen</translation>
    </message>
    <message id="Limit of %@ not kept by the firmware">
        <source></source>
        <extracomment>The battery keeps charging past its charge limit; %@ is the limit, such as &quot;80 %&quot;.</extracomment>
        <translation>Grenze von %@ wird von der Firmware nicht eingehalten</translation>
    </message>
    <message id="Limited to %@">
        <source></source>
        <extracomment>The battery charges no further than this; %@ is the limit, such as &quot;80 %&quot;.</extracomment>
        <translation>Begrenzt auf %@</translation>
    </message>
    <message id="Cannot ask for permission: pkexec is not installed">
        <source></source>
        <extracomment>Settings: the charge limit could not be changed because pkexec is missing.</extracomment>
        <translation>Berechtigung kann nicht erfragt werden: pkexec ist nicht installiert</translation>
    </message>
    <message id="The charge limit was not changed: permission was not given">
        <source></source>
        <extracomment>Settings: the administrator&apos;s permission to change the charge limit was not given.</extracomment>
        <translation>Die Ladegrenze wurde nicht geändert: Die Berechtigung wurde nicht erteilt</translation>
    </message>
    <message id="The charge limit was not changed">
        <source></source>
        <translation>Die Ladegrenze wurde nicht geändert</translation>
    </message>
    <message id="Until charged to %@">
        <source></source>
        <extracomment>Followed on the next line by the time left; %@ is the charge limit, such as &quot;80 %&quot;.</extracomment>
        <translation>Bis auf %@ geladen</translation>
    </message>
    <message id="Limit charging to">
        <source></source>
        <extracomment>Settings: a list of percentages (or Off) the battery stops charging at.</extracomment>
        <translation>Laden begrenzen auf</translation>
    </message>
    <message id="Notify when the battery is low">
        <source></source>
        <extracomment>Settings switch: a notification when the battery runs low, at the level chosen beside it.</extracomment>
        <translation>Bei schwachem Akku warnen</translation>
    </message>
    <message id="Low battery level">
        <source></source>
        <translation>Schwacher Akkustand</translation>
    </message>
    <message id="Notify about apps draining the battery">
        <source></source>
        <extracomment>Settings switch: a notification naming an application that drains the battery far more than usual.</extracomment>
        <translation>Apps melden, die den Akku stark leeren</translation>
    </message>
    <message id="Notify when the charge limit is reached">
        <source></source>
        <extracomment>Settings switch: a notification when charging stops at the charge limit.</extracomment>
        <translation>Melden, wenn die Ladegrenze erreicht ist</translation>
    </message>
    <message id="Off">
        <source></source>
        <extracomment>Settings: the charge limit switched off (the battery charges to 100 %).</extracomment>
        <translation>Aus</translation>
    </message>
    <message id="Waiting for permission…">
        <source></source>
        <extracomment>Settings: under the charge limit while the administrator&apos;s permission is asked for.</extracomment>
        <translation>Warten auf Berechtigung …</translation>
    </message>
    <message id="This battery's firmware does not keep to the limit: it charged past it.">
        <source></source>
        <extracomment>Settings: the firmware took the charge limit but the battery charged past it.</extracomment>
        <translation>Die Firmware dieses Akkus hält die Grenze nicht ein: Er wurde darüber hinaus geladen.</translation>
    </message>
    <message id="Kept across restarts and sleep. Charging resumes a few percent below.">
        <source></source>
        <extracomment>Settings: under the charge limit; it is put back at every start and after sleep.</extracomment>
        <translation>Bleibt über Neustarts und Ruhezustand erhalten. Geladen wird wieder einige Prozent darunter.</translation>
    </message>
    <message id="stop charging the battery at PERCENT, or off; asks for an administrator, then exits">
        <source></source>
        <extracomment>voltari-cli --help: what --charge-limit PERCENT|off does; keep &quot;off&quot;.</extracomment>
        <translation>das Laden des Akkus bei PERCENT beenden, oder off; fragt nach einem Administrator und beendet</translation>
    </message>
    <message id="--charge-limit needs a percentage from 1 to 100, or off">
        <source></source>
        <extracomment>voltari-cli: keep &quot;--charge-limit&quot; and &quot;off&quot; as they are.</extracomment>
        <translation>--charge-limit braucht einen Prozentwert von 1 bis 100 oder off</translation>
    </message>
    <message id="Charge limit">
        <source></source>
        <extracomment>voltari-cli row: the charge limit, such as &quot;Limited to 80 %&quot;.</extracomment>
        <translation>Ladegrenze</translation>
    </message>
    <message id="Charge limit off">
        <source></source>
        <extracomment>voltari-cli: the outcome of --charge-limit off: the battery charges to 100 % again.</extracomment>
        <translation>Ladegrenze aus</translation>
    </message>
    <message id="Charge limit set to %@">
        <source></source>
        <extracomment>voltari-cli: the outcome of --charge-limit; %@ is the limit the firmware kept, such as &quot;80 %&quot;.</extracomment>
        <translation>Ladegrenze auf %@ gesetzt</translation>
    </message>
    <message id="this battery has no charge limit to set">
        <source></source>
        <extracomment>voltari-cli --charge-limit on a machine whose battery (or firmware) has no charge limit.</extracomment>
        <translation>dieser Akku hat keine Ladegrenze, die sich setzen ließe</translation>
    </message>
    <message id="Recording paused: %1. What is measured meanwhile is kept and written once this clears.">
        <source></source>
        <extracomment>The history window, while the file cannot be written; %1 is the file and the reason, as the system gives them.</extracomment>
        <translation>Aufzeichnung angehalten: %1. Was inzwischen gemessen wird, bleibt erhalten und wird geschrieben, sobald das behoben ist.</translation>
    </message>
    <message id="Not recording here: another session of yours records the history, shown here as it records it.">
        <source></source>
        <extracomment>The history window of a second session of the same user: the first one records.</extracomment>
        <translation>Hier wird nicht aufgezeichnet: Eine andere Sitzung von Ihnen zeichnet den Verlauf auf; er wird hier so gezeigt, wie sie ihn aufzeichnet.</translation>
    </message>
    <message id="Not recording: switched off in Settings. What was recorded before is shown.">
        <source></source>
        <extracomment>The history window when the user switched recording off in Settings.</extracomment>
        <translation>Keine Aufzeichnung: in den Einstellungen ausgeschaltet. Gezeigt wird, was vorher aufgezeichnet wurde.</translation>
    </message>
    <message id="Not recording: %1">
        <source></source>
        <extracomment>The history window when nothing can be recorded; %1 is the file and the reason, as the system gives them.</extracomment>
        <translation>Keine Aufzeichnung: %1</translation>
    </message>
    <message id="Record History">
        <source></source>
        <extracomment>Switch: whether the tray application records the history (the energy each application used, the level and power).</extracomment>
        <translation>Verlauf aufzeichnen</translation>
    </message>
    <message id="The level, the power and each application's energy, kept on this computer for 30 days.">
        <source></source>
        <extracomment>Under the Record History switch: what is kept, for how long, and that it stays on this computer.</extracomment>
        <translation>Ladestand, Leistung und die Energie jeder Anwendung, 30 Tage lang auf diesem Computer gespeichert.</translation>
    </message>
    <message id="Clear History…">
        <source></source>
        <extracomment>Button: deletes everything the history recorded, after asking.</extracomment>
        <translation>Verlauf löschen …</translation>
    </message>
    <message id="Clear History">
        <source></source>
        <extracomment>The confirmation&apos;s button that deletes the history.</extracomment>
        <translation>Verlauf löschen</translation>
    </message>
    <message id="Delete everything the history has recorded?">
        <source></source>
        <extracomment>The question before the history is deleted.</extracomment>
        <translation>Alles löschen, was der Verlauf aufgezeichnet hat?</translation>
    </message>
    <message id="The energy of every application, the level and the power of the last 30 days are deleted. This cannot be undone.">
        <source></source>
        <extracomment>The confirmation&apos;s detail: it cannot be undone.</extracomment>
        <translation>Die Energie jeder Anwendung, Ladestand und Leistung der letzten 30 Tage werden gelöscht. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message id="Cancel">
        <source></source>
        <extracomment>The confirmation&apos;s button that keeps the history.</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message id="The history was cleared.">
        <source></source>
        <extracomment>Under the Clear History button once the history was deleted.</extracomment>
        <translation>Der Verlauf wurde gelöscht.</translation>
    </message>
    <message id="The history could not be cleared: another session records it, or the file cannot be written now.">
        <source></source>
        <extracomment>Under the Clear History button when the history file could not be written.</extracomment>
        <translation>Der Verlauf konnte nicht gelöscht werden: Eine andere Sitzung zeichnet ihn auf, oder die Datei lässt sich gerade nicht schreiben.</translation>
    </message>
    <message id="Prints the energy each application used, the battery level and power, the gaps and the battery's wear, from the history the tray application records. It only reads the file.">
        <source></source>
        <extracomment>voltari-cli history --help: what the command does.</extracomment>
        <translation>Gibt die Energie jeder Anwendung, Ladestand und Leistung, die Lücken und den Verschleiß des Akkus aus dem Verlauf aus, den die Leistenanwendung aufzeichnet. Die Datei wird nur gelesen.</translation>
    </message>
    <message id="from 90m, 24h, 7d or 2w back, or an ISO 8601 date (default 24h)">
        <source></source>
        <extracomment>voltari-cli history --help: --since; keep 90m, 24h, 7d, 2w and ISO 8601.</extracomment>
        <translation>ab 90m, 24h, 7d oder 2w zurück oder einem Datum nach ISO&#xa0;8601 (Vorgabe 24h)</translation>
    </message>
    <message id="to that time in place of now, written as for --since">
        <source></source>
        <extracomment>voltari-cli history --help: --until; keep ISO 8601.</extracomment>
        <translation>bis zu dieser Zeit statt bis jetzt, geschrieben wie bei --since</translation>
    </message>
    <message id="one JSON object in place of the text">
        <source></source>
        <extracomment>voltari-cli history --help: --json.</extracomment>
        <translation>ein JSON-Objekt statt des Textes</translation>
    </message>
    <message id="the applications' energy as a CSV table">
        <source></source>
        <extracomment>voltari-cli history --help: --csv.</extracomment>
        <translation>die Energie der Anwendungen als CSV-Tabelle</translation>
    </message>
    <message id="with --csv: the level and power over the range in its place">
        <source></source>
        <extracomment>voltari-cli history --help: --series with --csv.</extracomment>
        <translation>mit --csv: stattdessen Ladestand und Leistung über den Zeitraum</translation>
    </message>
    <message id="read FILE in place of the user's history">
        <source></source>
        <extracomment>voltari-cli history --help: --history-file FILE; keep FILE.</extracomment>
        <translation>FILE statt des Verlaufs des Benutzers lesen</translation>
    </message>
    <message id="Exit status: 0 done; 1 no history yet, a file that cannot be read (damaged, foreign, newer, in use) or output that cannot be written; 2 a bad option or value.">
        <source></source>
        <extracomment>voltari-cli history --help: the exit statuses.</extracomment>
        <translation>Rückgabewert: 0 erledigt; 1 noch kein Verlauf, eine nicht lesbare Datei (beschädigt, fremd, neuer, in Benutzung) oder eine nicht schreibbare Ausgabe; 2 eine ungültige Option oder ein ungültiger Wert.</translation>
    </message>
    <message id="On charger, not charging">
        <source></source>
        <extracomment>voltari-cli history: the state column, on the charger with the battery not charging.</extracomment>
        <translation>Am Netz, lädt nicht</translation>
    </message>
    <message id="Time">
        <source></source>
        <extracomment>voltari-cli history: heads the time column of the level and power table.</extracomment>
        <translation>Zeit</translation>
    </message>
    <message id="Level">
        <source></source>
        <extracomment>voltari-cli history: heads the battery level column.</extracomment>
        <translation>Ladestand</translation>
    </message>
    <message id="State">
        <source></source>
        <extracomment>voltari-cli history: heads the power state column (on battery, charging, ...).</extracomment>
        <translation>Zustand</translation>
    </message>
    <message id="--until needs 90m, 24h, 7d or an ISO 8601 date after --since, not %@">
        <source></source>
        <extracomment>voltari-cli history: a bad --until value (%@, in quotes); the options and the examples stay as written.</extracomment>
        <translation>--until braucht 90m, 24h, 7d oder ein Datum nach ISO 8601 nach --since, nicht %@</translation>
    </message>
    <message id="%@ left">
        <source></source>
        <extracomment>Panel tooltip: how long the battery lasts at the present draw; %@ is hours and minutes, &quot;3:52&quot;.</extracomment>
        <translation>noch %@</translation>
    </message>
    <message id="%@ until full">
        <source></source>
        <extracomment>Panel tooltip: the time until the battery is full; %@ is hours and minutes, &quot;1:05&quot;.</extracomment>
        <translation>voll in %@</translation>
    </message>
    <message id="one JSON object per refresh, in place of the text">
        <source></source>
        <extracomment>voltari-cli --help: what the option --json does.</extracomment>
        <translation>ein JSON-Objekt je Aktualisierung statt des Texts</translation>
    </message>
    <message id="refresh every SECONDS, such as 0.5 or 10 (default 2)">
        <source></source>
        <extracomment>voltari-cli --help: what --interval SECONDS does; keep SECONDS, the option&apos;s value.</extracomment>
        <translation>im Abstand von SECONDS Sekunden aktualisieren, etwa 0.5 oder 10 (Vorgabe: 2)</translation>
    </message>
    <message id="--interval needs a number of seconds from 0.1 to 86400">
        <source></source>
        <extracomment>voltari-cli: the value of --interval is missing or out of range; keep the numbers&apos; form.</extracomment>
        <translation>--interval braucht eine Sekundenzahl von 0.1 bis 86400</translation>
    </message>
    <message id="that line made of fields: {label} {level} {watts} {battery_watts} {state} {time_to_full} {time_to_empty} {apps}">
        <source></source>
        <extracomment>voltari-cli --help: what --format TEXT does; keep TEXT and the fields in braces as they are.</extracomment>
        <translation>diese Zeile aus Feldern: {label} {level} {watts} {battery_watts} {state} {time_to_full} {time_to_empty} {apps}</translation>
    </message>
    <message id="Try '%@'.">
        <source></source>
        <extracomment>voltari-cli: follows a usage error on its line; %@ is the command that shows the help.</extracomment>
        <translation>Siehe &apos;%@&apos;.</translation>
    </message>
    <message id="%@ takes no value">
        <source></source>
        <extracomment>voltari-cli: a value was given to an option that takes none; %@ is the option.</extracomment>
        <translation>%@ nimmt keinen Wert</translation>
    </message>
    <message id="unavailable">
        <source></source>
        <extracomment>voltari-cli: the low power mode could not be read (no power-profiles-daemon, or no answer).</extracomment>
        <translation>nicht verfügbar</translation>
    </message>
    <message id="--format: a lone '}' (write '}}' for a brace)">
        <source></source>
        <extracomment>voltari-cli: a --format text holds a &apos;}&apos; that closes nothing; keep the braces as they are.</extracomment>
        <translation>--format: ein einzelnes &apos;}&apos; (für eine Klammer &apos;}}&apos; schreiben)</translation>
    </message>
    <message id="--format: a '{' without its '}' (write '{{' for a brace)">
        <source></source>
        <extracomment>voltari-cli: a --format text opens a field with &apos;{&apos; and never closes it; keep the braces.</extracomment>
        <translation>--format: ein &apos;{&apos; ohne sein &apos;}&apos; (für eine Klammer &apos;{{&apos; schreiben)</translation>
    </message>
    <message id="--format: unknown field %1; the fields are %2">
        <source></source>
        <extracomment>voltari-cli: a --format field it does not know; %1 is that field, %2 the list of fields.</extracomment>
        <translation>--format: unbekanntes Feld %1; die Felder sind %2</translation>
    </message>
    <message id="History paused: %1">
        <source></source>
        <extracomment>One line in the dashboard while the history cannot be written for now; %1 says why (the file locked, the disk full). It resumes by itself.</extracomment>
        <translation>Verlaufsaufzeichnung angehalten: %1</translation>
    </message>
</context>
</TS>
