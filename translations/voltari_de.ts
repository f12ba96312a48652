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
    <message id="History…">
        <source></source>
        <translation>Verlauf…</translation>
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
        <translation>Ruhezustand</translation>
    </message>
    <message id="Not running">
        <source></source>
        <translation>Nicht aktiv</translation>
    </message>
    <message id="Charge">
        <source></source>
        <translation>Ladestand</translation>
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
    <message id="%1 %">
        <source></source>
        <translation>%1 %</translation>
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
        <translation>In diesem Zeitraum ist kein Energieverbrauch von Apps aufgezeichnet</translation>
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
        <extracomment>The history&apos;s ranges: the last hour, day and week.</extracomment>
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
        <translation>Energie nach App</translation>
    </message>
    <message id="Battery health">
        <source></source>
        <translation>Akkuzustand</translation>
    </message>
</context>
</TS>
