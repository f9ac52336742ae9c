import '../../../web/app/theme.css';
import { applyThemeAndFont, followSystemColorScheme, loadStoredSettings } from '../../../web/app/readerSettings';
import { report } from './events';

applyThemeAndFont(loadStoredSettings());
followSystemColorScheme();
report('ready');
