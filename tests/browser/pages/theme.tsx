import '../../../web/app/theme.css';
import { applyThemeAndFont, followSystemColorScheme, loadStoredSettings } from '../../../web/app/settings/settings';
import { report } from './events';

applyThemeAndFont(loadStoredSettings());
followSystemColorScheme();
report('ready');
