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
        <translation>Batteriebetrieb</translation>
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
        <translation>W</translation>
    </message>
    <message id="Battery %d percent, %@">
        <source></source>
        <translation>Batterie %d Prozent, %@</translation>
    </message>
    <message id="No answer in time; the outcome of the change is unknown">
        <source></source>
        <translation>Keine rechtzeitige Antwort; das Ergebnis der Änderung ist unbekannt</translation>
    </message>
    <message id="No battery">
        <source></source>
        <translation>Keine Batterie</translation>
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
        <translation>Batterie</translation>
    </message>
    <message id="Battery is fully charged">
        <source></source>
        <translation>Batterie ist vollständig geladen</translation>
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
        <translation>Aus der Batterie</translation>
    </message>
    <message id="To battery">
        <source></source>
        <translation>In die Batterie</translation>
    </message>
    <message id="Mac power usage">
        <source></source>
        <translation>Stromverbrauch des Mac</translation>
    </message>
    <message id="System power usage">
        <source></source>
        <translation>Stromverbrauch des Systems</translation>
    </message>
    <message id="Charger rated at %@">
        <source></source>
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
        <translation>Energieverbrauch der Apps</translation>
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
        <translation>Batterieeinstellungen</translation>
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
        <translation>Prozent in der Menüleiste zeigen</translation>
    </message>
    <message id="Show Power Usage in Menu Bar">
        <source></source>
        <translation>Stromverbrauch in der Menüleiste zeigen</translation>
    </message>
    <message id="Highlight Battery Drain in Yellow">
        <source></source>
        <translation>Batterieentladung gelb hervorheben</translation>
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
        <translation>Freigabe in den Systemeinstellungen erforderlich</translation>
    </message>
    <message id="Version">
        <source></source>
        <translation>Version</translation>
    </message>
    <message id="Open Dashboard">
        <source></source>
        <translation>Dashboard öffnen</translation>
    </message>
    <message id="Settings…">
        <source></source>
        <translation>Einstellungen…</translation>
    </message>
    <message id="Show Percentage in Panel">
        <source></source>
        <translation>Prozent in der Leiste zeigen</translation>
    </message>
    <message id="Show Power Usage in Panel">
        <source></source>
        <translation>Stromverbrauch in der Leiste zeigen</translation>
    </message>
    <message id="This panel shows the icon only; voltari-cli --status-line gives it the figure.">
        <source></source>
        <extracomment>Under the two switches, where the panel draws the tray icon without its text (XFCE, Plasma, waybar). &quot;voltari-cli --status-line&quot; is a command: keep it as it is.</extracomment>
        <translation>Diese Leiste zeigt nur das Symbol; voltari-cli --status-line liefert ihr die Werte.</translation>
    </message>
</context>
</TS>
